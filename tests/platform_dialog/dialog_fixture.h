// Runs the module's real dialog templates with a procedure that records what
// the dialog manager reports, and scripts the user: each step runs when the
// modal loop has nothing left to do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "platform/gdi.h"

struct Command {
    int id;
    WORD code;
};

class DialogTest : public DialogDriver {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs template id modally; steps run one per idle moment. After the last
    // step the loop is left by WM_QUIT unless a step ended the dialog.
    int Run(WORD templateId, std::vector<std::function<void()>> steps, HWND owner = nullptr);

    std::vector<int> CommandIds() const;
    int CountOf(int id, WORD code) const;

    static void ShiftTab();

    static inline HINSTANCE instance;
    static inline std::vector<Command> commands;
    static inline BOOL initResult = true;
    static inline std::function<void(HWND)> onInit;  // runs inside WM_INITDIALOG

private:
    static BOOL RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

