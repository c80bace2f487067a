/*
 * Opens dialog templates with a procedure that logs each WM_COMMAND, so that tests can count
 * reports afterwards. A dialog procedure has no test object to work on, so the log and the init
 * settings are static and SetUp must reset them.
 */
#include "dialog_fixture.h"

#include <utility>

void DialogTest::SetUp() {
    instance = headless::Reset(ProgramModule());
    dialog = nullptr;
    commands.clear();
    initResult = true;
    onInit = nullptr;
}

void DialogTest::TearDown() { headless::SetIdleHandler(nullptr); }

BOOL DialogTest::RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Runs before the manager sets the first focus, so text put in here is already there to be
        // selected.
        if (onInit) onInit(window);
        return initResult;
    case WM_COMMAND:
        // The id is narrowed to a signed word, so 0xFFFF is logged as -1.
        commands.push_back({static_cast<std::int16_t>(wParam), HIWORD(static_cast<DWORD>(lParam))});
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(window, wParam);
        return true;
    }
    return false;
}

int DialogTest::Run(WORD templateId, std::vector<std::function<void()>> steps, HWND owner) {
    return RunScripted(instance, templateId, owner, RecorderProc, std::move(steps));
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
