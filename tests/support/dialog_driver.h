// Runs a dialog modally on the headless backend while a script plays the
// user: each step runs when the modal loop has nothing left to do, and queues
// the keys and clicks a person would make.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/types.h"
#include "platform/user.h"

class DialogDriver : public ::testing::Test {
protected:
    // Runs template templateId modally with proc; dialog is its window from
    // WM_INITDIALOG on. After the last step the loop is left by WM_QUIT unless
    // a step ended the dialog; a dialog that ends before its script fails the test.
    static int RunScripted(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC proc,
                           std::vector<std::function<void()>> steps);

    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    std::string Text(int id) const { return ItemText(dialog, id); }
    bool HasFocus(int id) const { return GetFocus() == Item(id); }
    static std::string ItemText(HWND window, int id);

    static void Press(int virtualKey, unsigned char ch = 0) { headless::QueueKeyPress(virtualKey, ch); }
    static void Alt(char letter);
    void Click(int id) const;  // press and release at the control's centre

    static inline HWND dialog;

private:
    static inline DLGPROC scriptedProc = nullptr;
    static BOOL RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
