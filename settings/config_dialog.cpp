// The configuration dialog: the zik count, the protection flag, and the way
// to the change-password dialog.
#include "settings/config_dialog.h"

#include <string>

#include "password/change_password.h"
#include "password/password_state.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

void InitConfigureDialog(HWND dialog) {
    // The shared strings come first: LoadSettings needs the file name among them to find
    // control.ini.
    LoadSharedStrings();
    LoadSettings();
    SetDlgItemInt(dialog, IDC_ZIK_COUNT, static_cast<UINT>(zikCount), false);
    SendDlgItemMessage(dialog, IDC_PROTECTED, BM_SETCHECK, passwordProtected, 0);
    setPasswordButton = GetDlgItem(dialog, IDC_SET_PASSWORD);
    EnableWindow(setPasswordButton, passwordProtected != 0);
    configOkButton = GetDlgItem(dialog, IDOK);
}

// A failed write must not look like a saved setting: the user is told which
// file could not be written, and the dialog stays open for another try.
void ReportSaveFailure(HWND dialog) {
    std::string text = "The settings could not be saved to " + ShownFileName(iniFileName) + ".";
    MessageBox(dialog, text.c_str(), DISPLAY_NAME, MB_OK | MB_ICONHAND);
}

BOOL ValidateAndSave(HWND dialog) {
    // This flag is not looked at afterwards: text that is no number reads as 0, which the range
    // check below turns away. The reading is signed, so -3 is seen as -3 and refused too.
    BOOL translated = false;
    std::int16_t number =
        static_cast<std::int16_t>(GetDlgItemInt(dialog, IDC_ZIK_COUNT, &translated, true));
    if (number >= 1 && number <= MAX_ZIKS) {
        zikCount = number;
        passwordProtected = static_cast<WORD>(IsDlgButtonChecked(dialog, IDC_PROTECTED));
        // The && stops at the first failure: if the count cannot be written, the protection flag
        // is not tried; if only the flag fails, the new count is already in the file. Either way
        // the dialog stays open, and another OK writes both again.
        bool saved =
            SaveSettingNumber(appSection, ZIK_COUNT_KEY, static_cast<WORD>(zikCount)) &&
            SaveSettingNumber(appSection, protectedKeyName, passwordProtected);
        if (!saved) {
            ReportSaveFailure(dialog);
            return false;
        }
        EndDialog(dialog, 1);
        return true;
    }
    char text[80];
    wsprintf(text, "Number of ziks must be between 1 and %d.", MAX_ZIKS);
    MessageBox(dialog, text, "Number of Ziks", MB_OK | MB_ICONINFORMATION);
    // Puts the nearest allowed number in the field: 45 becomes 30, 0 becomes 1. Nothing is saved
    // until the next OK.
    SetDlgItemInt(dialog, IDC_ZIK_COUNT, number > MAX_ZIKS ? MAX_ZIKS : 1, false);
    return false;
}

void ToggleProtection(HWND dialog) {
    // Flips the flag in memory and then sets the check mark from it, so box, flag and password
    // button agree. control.ini changes only in ValidateAndSave.
    passwordProtected ^= 1;
    SendDlgItemMessage(dialog, IDC_PROTECTED, BM_SETCHECK, passwordProtected, 0);
    EnableWindow(setPasswordButton, passwordProtected != 0);
}

void ChangePassword(HWND dialog) {
    DLGPROC proc = MakeProcInstance(DLGCHANGEPASSWORD, hInstance);
    if (!proc) return;
    // DialogBox returns only when the password dialog has closed, so the procedure instance is in
    // use until then and must not be freed earlier.
    DialogBox(hInstance, IDD_CHANGE_PASSWORD, dialog, proc);
    FreeProcInstance(proc);
    // A nonzero last argument means that the first is the control to focus, here OK. Unlike a bare
    // SetFocus, this message also keeps the default-button border right.
    SendMessage(dialog, WM_NEXTDLGCTL, configOkButton.Word(), 1);
}

}  // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitConfigureDialog(dialog);
        return true;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            return ValidateAndSave(dialog);
        case IDCANCEL:
            EndDialog(dialog, 0);
            return true;
        case IDC_PROTECTED:
            ToggleProtection(dialog);
            return false;
        case IDC_SET_PASSWORD:
            ChangePassword(dialog);
            return false;
        }
        return false;
    }
    return false;
}
