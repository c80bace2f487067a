/*
 * Runs a dialog template modally while a scripted user feeds it input, and records the commands it
 * sends. Run puts the steps in a queue behind the idle handler and then blocks in DialogBox;
 * RecorderProc stores the window, calls onInit and collects WM_COMMAND until a step, OK or Cancel
 * ends the dialog. The recorded state is static because the window procedure has no object to work
 * on, so SetUp clears it before each test.
 */
#include "dialog_fixture.h"

#include <deque>
#include <memory>

void DialogTest::SetUp() {
    instance = headless::Reset();
    dialog = nullptr;
    commands.clear();
    initResult = true;
    onInit = nullptr;
}

void DialogTest::TearDown() { headless::SetIdleHandler(nullptr); }

BOOL DialogTest::RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        dialog = window;
        if (onInit) onInit(window);
        return initResult;
    case WM_COMMAND:
        // The id is read as a signed 16-bit number, so a control with id -1, sent as 0xFFFF, is
        // recorded as -1. The notification code is the high word of lParam.
        commands.push_back({static_cast<std::int16_t>(wParam), HIWORD(static_cast<DWORD>(lParam))});
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(window, wParam);
        return true;
    }
    return false;
}

int DialogTest::Run(WORD templateId, std::vector<std::function<void()>> steps, HWND owner) {
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    headless::SetIdleHandler([queue] {
        if (queue->empty()) return false;
        // Taken off the queue before it runs, so a nested modal loop inside a step would go on
        // with the next one.
        std::function<void()> step = queue->front();
        queue->pop_front();
        step();
        return true;
    });
    int result = DialogBox(instance, templateId, owner, RecorderProc);
    headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(queue->empty()) << "the dialog ended before the script did";
    return result;
}

std::string DialogTest::Text(int id) const {
    char buffer[256];
    int length = GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::vector<int> DialogTest::CommandIds() const {
    std::vector<int> ids;
    for (const Command& c : commands) ids.push_back(c.id);
    return ids;
}

int DialogTest::CountOf(int id, WORD code) const {
    int n = 0;
    for (const Command& c : commands)
        if (c.id == id && c.code == code) ++n;
    return n;
}

void DialogTest::ShiftTab() {
    headless::QueueKey(VK_TAB, true, 0, false, true);
    headless::QueueKey(VK_TAB, false, 0, false, true);
}

void DialogTest::Alt(char letter) {
    int key = letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
    headless::QueueKey(key, true, static_cast<unsigned char>(letter), true);
    headless::QueueKey(key, false, static_cast<unsigned char>(letter), true);
}

void DialogTest::Click(int id) const {
    RECT r;
    GetWindowRect(Item(id), &r);
    headless::QueueClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
