// The change-password dialog: sets, changes or clears the shared screen-saver
// password, and offers context help.
#include <string.h>

#include <string>

#include "password/change_password.h"
#include "password/password_encoding.h"
#include "password/password_state.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

// A password buffer that is wiped however its scope is left.
struct PasswordText {
    char text[MAX_PASSWORD_LEN + 1] = {};
    PasswordText() = default;
    PasswordText(const PasswordText&) = delete;
    PasswordText& operator=(const PasswordText&) = delete;
    // explicit_bzero is used because a compiler may drop a plain memset of a buffer that is about
    // to go out of scope.
    ~PasswordText() { explicit_bzero(text, sizeof text); }
};

void ReadField(HWND dialog, int id, PasswordText* into) {
    GetDlgItemText(dialog, id, into->text, sizeof into->text);
}

bool FieldHasText(HWND dialog, int id) {
    PasswordText field;
    ReadField(dialog, id, &field);
    return field.text[0] != '\0';
}

void EnableNewFields(BOOL enable) {
    EnableWindow(newField, enable);
    EnableWindow(newLabel, enable);
    EnableWindow(retypeField, enable);
    EnableWindow(retypeLabel, enable);
}

void SetDefaultButton(HWND dialog, int id) { SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0); }

void QuitHelpIfOpened(HWND dialog) {
    if (helpOpened) WinHelp(dialog, helpFileName, HELP_QUIT, 0);
}

// Both ways of closing, a saved password (1) and Cancel (0), come through here, so the shared copy
// of the stored password is wiped on each. The other handlers test that copy to learn whether a
// password is set, so it has to last until the dialog ends.
void EndChangePassword(HWND dialog, int result) {
    EndDialog(dialog, result);
    QuitHelpIfOpened(dialog);
    explicit_bzero(storedPassword, sizeof storedPassword);
}

// Reads the stored password and sets up one of two starting states. With a password set, the new
// fields stay disabled until the old field holds text; without one, the old field is disabled and
// Cancel is the default until a new password is typed. It returns false because it has placed the
// focus itself, and true would let the dialog manager move it.
BOOL OpenChangePassword(HWND dialog) {
    oldField = GetDlgItem(dialog, IDC_OLD_FIELD);
    newField = GetDlgItem(dialog, IDC_NEW_FIELD);
    retypeField = GetDlgItem(dialog, IDC_RETYPE_FIELD);
    changeOkButton = GetDlgItem(dialog, IDOK);
    oldLabel = GetDlgItem(dialog, IDC_OLD_LABEL);
    newLabel = GetDlgItem(dialog, IDC_NEW_LABEL);
    retypeLabel = GetDlgItem(dialog, IDC_RETYPE_LABEL);
    // The limit matches PasswordText, which has one more byte for the terminator.
    for (HWND field : {oldField, newField, retypeField})
        PostMessage(field, EM_LIMITTEXT, MAX_PASSWORD_LEN, 0);
    GetPrivateProfileString(passwordSection, passwordKeyName, "", storedPassword, sizeof storedPassword,
                            iniFileName);
    if (storedPassword[0] != '\0') {
        EnableNewFields(false);
        SetFocus(oldField);
    } else {
        EnableWindow(oldField, false);
        EnableWindow(oldLabel, false);
        SetDefaultButton(dialog, IDCANCEL);
        EnableWindow(changeOkButton, false);
        SetFocus(newField);
    }
    return false;
}

// With a password stored, OK is enabled even for an empty new field, since leaving it empty is how
// the password is cleared. Without one there is nothing to clear, so OK and the default button
// follow whether the field holds text.
void NewFieldChanged(HWND dialog) {
    bool filled = FieldHasText(dialog, IDC_NEW_FIELD);
    if (storedPassword[0] != '\0') {
        EnableWindow(changeOkButton, true);
    } else if (filled) {
        SetDefaultButton(dialog, IDOK);
        EnableWindow(changeOkButton, true);
    } else {
        SetDefaultButton(dialog, IDCANCEL);
        EnableWindow(changeOkButton, false);
    }
}

void RequestHelp(HWND dialog) {
    // The result is kept so that closing the dialog quits help only if it was opened.
    helpOpened = WinHelp(dialog, helpFileName, HELP_CONTEXT, PASSWORD_HELP_CONTEXT);
    if (!helpOpened) MessageBox(dialog, helpFailedText, DISPLAY_NAME, 0);
}

// The write is made before the dialog ends, so that a failure can be shown
// while the user still has the dialog to try again or cancel.
BOOL CheckAndWrite(HWND dialog) {
    PasswordText oldText, newText, retypeText;
    ReadField(dialog, IDC_OLD_FIELD, &oldText);
    // Encoded in place, because the stored password is held encoded and the two are compared in
    // that form.
    EncodePassword(oldText.text);
    ReadField(dialog, IDC_NEW_FIELD, &newText);
    ReadField(dialog, IDC_RETYPE_FIELD, &retypeText);

    // The old password is asked for only when one is stored; otherwise its field is disabled and
    // its text is ignored.
    if (storedPassword[0] != '\0' && !EncodedPasswordsMatch(storedPassword, oldText.text)) {
        MessageBox(dialog, wrongOldPasswordText, changePasswordTitle, MB_OK | MB_ICONHAND);
        SetDlgItemText(dialog, IDC_NEW_FIELD, "");
        SetDlgItemText(dialog, IDC_RETYPE_FIELD, "");
        SetDlgItemText(dialog, IDC_OLD_FIELD, "");
        SetFocus(oldField);
        return false;
    }
    // Case is ignored here: "Fish" and "fISH" match, and the text of the new field is the one that
    // is stored. The comparison must come before newText is encoded in place, as retypeText stays
    // plain.
    if (lstrcmpi(newText.text, retypeText.text) != 0) {
        MessageBox(dialog, mismatchText, changePasswordTitle, MB_OK | MB_ICONHAND);
        SetDlgItemText(dialog, IDC_NEW_FIELD, "");
        SetDlgItemText(dialog, IDC_RETYPE_FIELD, "");
        SetFocus(newField);
        return false;
    }

    EncodePassword(newText.text);
    // On failure the dialog stays open with its fields and storedPassword untouched, so OK can be
    // pressed again; only the local newText was encoded.
    if (!WritePrivateProfileString(passwordSection, passwordKeyName, newText.text, iniFileName)) {
        std::string text = "The password could not be saved to " + ShownFileName(iniFileName) + ".";
        MessageBox(dialog, text.c_str(), changePasswordTitle, MB_OK | MB_ICONHAND);
        return false;
    }
    EndChangePassword(dialog, 1);
    return true;
}

// Only the control's id is looked at, not which notification it sent. The field cases therefore
// work from the text the field holds now, and running them again without a change gives the same
// state.
BOOL ChangePasswordCommand(HWND dialog, WPARAM id) {
    switch (id) {
    case IDC_OLD_FIELD:
        EnableNewFields(FieldHasText(dialog, IDC_OLD_FIELD));
        return false;
    case IDC_NEW_FIELD:
        NewFieldChanged(dialog);
        return false;
    case IDOK:
        return CheckAndWrite(dialog);
    case IDCANCEL:
        EndChangePassword(dialog, 0);
        return false;
    case IDC_PASSWORD_HELP:
        RequestHelp(dialog);
        return false;
    default:
        return false;
    }
}

}  // namespace

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return OpenChangePassword(dialog);
    if (message == WM_COMMAND) return ChangePasswordCommand(dialog, wParam);
    // While helpMessage is 0 it must match nothing, or message 0 (WM_NULL) would open help.
    if (helpMessage != 0 && message == helpMessage) {
        RequestHelp(dialog);
        return false;
    }
    return false;
}
