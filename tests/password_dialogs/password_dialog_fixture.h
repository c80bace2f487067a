// Runs the password dialogs from the module's templates on the headless
// backend with a control.ini of the test's own; the user is scripted, one step
// each time a modal loop has nothing left to do.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/types.h"

class PasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs template id modally with proc; dialog is its window from
    // WM_INITDIALOG on. After the last step the loop is left by WM_QUIT unless
    // a step ended the dialog.
    int Run(WORD templateId, DLGPROC proc, std::vector<std::function<void()>> steps);

    // control.ini's shared password, stored encoded as the dialogs store it.
    void StorePassword(const std::string& typed) const;
    void StoreRawPassword(const std::string& value) const;
    std::string FileText() const;
    static std::string Encoded(std::string typed);

    std::string Text(int id) const;
    bool Enabled(int id) const;
    bool HasFocus(int id) const;
    int DefaultId() const;

    // Each EM_LIMITTEXT that a dialog's loop delivered: the field's id and the limit.
    struct Limit {
        int fieldId;
        WPARAM limit;
    };
    static const std::vector<Limit>& Limits() { return limits; }

    static void Type(const std::string& text) { headless::QueueText(text); }
    static void Press(int virtualKey, unsigned char ch = 0) { headless::QueueKeyPress(virtualKey, ch); }
    static void Backspaces(int count);
    void Click(int id) const;

    std::string dir;
    static inline HWND dialog;
    static inline DLGPROC runProc = nullptr;

private:
    static inline std::vector<Limit> limits;
    static LRESULT LimitHook(int code, WPARAM wParam, LPARAM lParam);
    static BOOL RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
