// Runs the password dialogs from the module's templates on the headless
// backend with a control.ini of the test's own; the user is scripted, one step
// each time a modal loop has nothing left to do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "saver_fixture.h"

class PasswordDialogTest : public SaverTest {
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

    bool Enabled(int id) const;
    int DefaultId() const;

    // Each EM_LIMITTEXT that a dialog's loop delivered: the field's id and the limit.
    struct Limit {
        int fieldId;
        WPARAM limit;
    };
    static const std::vector<Limit>& Limits() { return limits; }

    static void Type(const std::string& text) { headless::QueueText(text); }
    static void Backspaces(int count);

private:
    static inline std::vector<Limit> limits;
    static LRESULT LimitHook(int code, WPARAM wParam, LPARAM lParam);
};
