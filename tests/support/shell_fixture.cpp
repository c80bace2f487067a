#include "shell_fixture.h"

#include "platform/user.h"
#include "saver_window/default_saver_proc.h"
#include "settings/settings_store.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

std::vector<ReceivedMessage> receivedMessages;

namespace {

LRESULT StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Noted before it is handled, so messages sent during the handling come after it in the list.
    receivedMessages.push_back({message, wParam});
    return DefaultSaverProc(window, message, wParam, lParam);
}

}  // namespace

void ShellTest::SetUp() {
    SaverTest::SetUp();
    LoadSharedStrings();
    instance = hInstance;
    receivedMessages.clear();
}

void ShellTest::SetProtection(int value) {
    WriteControlIni("[ScreenSaver.Ziks]\r\nPWProtected=" + std::to_string(value) + "\r\n");
}

bool ShellTest::TakeMessage(HWND window, UINT message, MSG* msg) {
    MSG taken;
    // The number is both ends of the filter range. The message goes into a local first, so msg
    // stays untouched when nothing is found.
    bool found = PeekMessage(&taken, window, message, message, PM_REMOVE);
    if (found && msg) *msg = taken;
    return found;
}

HWND CreateStandInWindow(HINSTANCE instance, LPCSTR title) {
    WNDCLASS standIn;
    standIn.lpfnWndProc = StandInProc;
    standIn.hInstance = instance;
    standIn.lpszClassName = "ShellStandIn";
    RegisterClass(&standIn);  // already there after the first window of a test
    return CreateWindowEx(0, "ShellStandIn", title, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                          HWND(), HMENU(), instance, 0);
}

HWND CreatePlainWindow(HINSTANCE instance, LPCSTR title, DWORD style, HWND parent, int id) {
    WNDCLASS plain;
    plain.lpfnWndProc = DefWindowProc;
    plain.hInstance = instance;
    plain.lpszClassName = "ShellPlain";
    RegisterClass(&plain);  // already there after the first window of a test
    bool child = (style & WS_CHILD) != 0;
    // A child is sized like a control, 100 x 40, and its id travels in the menu parameter.
    return CreateWindowEx(0, "ShellPlain", title, style, 0, 0, child ? 100 : 640, child ? 40 : 480,
                          parent, HMENU::FromWord(static_cast<WORD>(id)), instance, 0);
}

bool Received(UINT message) {
    for (const ReceivedMessage& received : receivedMessages) {
        if (received.message == message) return true;
    }
    return false;
}
