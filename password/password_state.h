// The password dialogs' module-wide state and constants: the change-password
// dialog's controls and the stored password it compares with, and the
// wrong-password notice's flags. Defined in password_state.cpp.
#pragma once

#include "platform/types.h"

constexpr int MAX_PASSWORD_LEN = 20;
// The help topic of the change-password dialog.
constexpr DWORD PASSWORD_HELP_CONTEXT = 9000;

// The change-password dialog's, while it is open.
extern HWND oldField, newField, retypeField;
extern HWND oldLabel, newLabel, retypeLabel;
extern HWND changeOkButton;
extern char storedPassword[MAX_PASSWORD_LEN + 1];
extern BOOL helpOpened;

// The unlock prompt's wrong-password notice.
extern WORD noticeOpen;
extern WORD noticeClosing;
extern DLGPROC noticeProc;

// Puts every value above back to its value at program start.
void ResetPasswordState();
