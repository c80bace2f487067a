// Runs the module's real dialog templates with a procedure that records what
// the dialog manager reports, and scripts the user: each step runs when the
// modal loop has nothing left to do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/user.h"

struct Command {
    int id;
    WORD code;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs template id modally; steps run one per idle moment. After the last
    // step the loop is left by WM_QUIT unless a step ended the dialog.
    int Run(WORD templateId, std::vector<std::function<void()>> steps, HWND owner = nullptr);

    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    std::string Text(int id) const;
    bool HasFocus(int id) const { return GetFocus() == Item(id); }
    std::vector<int> CommandIds() const;
    int CountOf(int id, WORD code) const;

    // Input as a person makes it.
    static void Press(int virtualKey, unsigned char ch = 0) { headless::QueueKeyPress(virtualKey, ch); }
    static void ShiftTab();
    static void Alt(char letter);
    void Click(int id) const;  // press and release at the control's centre

    static inline HINSTANCE instance;
    static inline HWND dialog;
    static inline std::vector<Command> commands;
    static inline BOOL initResult = true;
    static inline std::function<void(HWND)> onInit;  // runs inside WM_INITDIALOG

private:
    static BOOL RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Template ids of the module.
constexpr WORD kChangePassword = 2000;
constexpr WORD kConfigure = 2003;
