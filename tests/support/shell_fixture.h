// The saver fixture for the shell's tests, with a stand-in for the saver
// window and a plain window for tests that need some window.
#pragma once

#include <string>
#include <vector>

#include "platform/constants.h"
#include "platform/types.h"
#include "saver_fixture.h"

class ShellTest : public SaverTest {
protected:
    void SetUp() override;

    void SetProtection(int value);

    // The next message of window (any window when empty) with the given number,
    // taken off the queue; false when none is queued.
    bool TakeMessage(HWND window, UINT message, MSG* msg = nullptr);

    HINSTANCE instance;
};

// A plain top-level window whose procedure records every message and hands it
// to DefaultSaverProc, standing in for the saver window.
struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
};
extern std::vector<ReceivedMessage> receivedMessages;
HWND CreateStandInWindow(HINSTANCE instance, LPCSTR title = "");
bool Received(UINT message);

// A window with the default procedure alone: a desktop window, or a dialog's
// child, for tests that need some window.
HWND CreatePlainWindow(HINSTANCE instance, LPCSTR title, DWORD style = WS_POPUP | WS_VISIBLE,
                       HWND parent = HWND(), int id = 0);
