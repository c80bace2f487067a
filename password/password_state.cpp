// The password dialogs' module-wide state, declared in password_state.h.
#include "password/password_state.h"

#include <cstring>

HWND oldField, newField, retypeField;
HWND oldLabel, newLabel, retypeLabel;
HWND changeOkButton;
char storedPassword[MAX_PASSWORD_LEN + 1];
BOOL helpOpened;

WORD noticeOpen;
WORD noticeClosing;
DLGPROC noticeProc;

void ResetPasswordState() {
    oldField = newField = retypeField = HWND();
    oldLabel = newLabel = retypeLabel = HWND();
    changeOkButton = HWND();
    std::memset(storedPassword, 0, sizeof storedPassword);
    helpOpened = 0;
    noticeOpen = 0;
    noticeClosing = 0;
    noticeProc = nullptr;
}
