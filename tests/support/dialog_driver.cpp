/*
 * Plays a user against a modal dialog. RunScripted puts the steps in a queue from which the idle
 * handler takes one at each idle moment, while RecordingProc notes the dialog's window and hands
 * every message on to the caller's procedure. Window and procedure are static members, so one
 * scripted dialog runs at a time.
 */
#include "dialog_driver.h"

#include <deque>
#include <memory>

BOOL DialogDriver::RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) dialog = window;
    return scriptedProc(window, message, wParam, lParam);
}

int DialogDriver::RunScripted(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC proc,
                              std::vector<std::function<void()>> steps) {
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    headless::SetIdleHandler([queue] {
        if (queue->empty()) return false;
        std::function<void()> step = queue->front();
        // Taken off before it runs, so that a step which lets the loop go idle again cannot start
        // itself twice.
        queue->pop_front();
        step();
        return true;
    });
    scriptedProc = proc;
    int result = DialogBox(instance, templateId, owner, RecordingProc);
    headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(queue->empty()) << "the dialog ended before the script did";
    return result;
}

std::string DialogDriver::ItemText(HWND window, int id) {
    char buffer[256];
    int length = GetDlgItemText(window, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

void DialogDriver::Alt(char letter) {
    // 'c' is queued as key 'C' with the character 'c'.
    int key = letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
    headless::QueueKey(key, true, static_cast<unsigned char>(letter), true);
    headless::QueueKey(key, false, static_cast<unsigned char>(letter), true);
}

void DialogDriver::Click(int id) const {
    RECT r;
    GetWindowRect(Item(id), &r);
    headless::QueueClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
