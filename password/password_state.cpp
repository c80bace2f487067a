// The password dialogs' module-wide state, declared in password_state.h.
#include "password/password_state.h"

#include <cstring>

HWND oldField, newField, retypeField;
HWND oldLabel, newLabel, retypeLabel;
HWND changeOkButton;
char storedPassword[MAX_PASSWORD_LEN + 1];
BOOL helpOpened;

WORD noticeOpen;
// Set just before the notice ends; until then the notice refuses to lose its activation.
WORD noticeClosing;
DLGPROC noticeProc;

WORD passwordProtected;
WORD protectedAtStart;
char passwordAtStart[MAX_PASSWORD_LEN + 1];

WORD wrongAttempts;
// Means nothing while wrongAttempts is 0, since the delay is then 0 whatever the tick.
DWORD wrongAttemptTick;

WORD loginLock;
std::int64_t lockedSince;
WORD loginCheckRunning;
HWND loginStatusLine;
WORD loginBoxOpen;
LPCSTR loginProblem;

// Only forgets the handles and noticeProc: no window is destroyed and no procedure instance freed.
// It clears loginLock too, so a choice of the login lock must come after it.
void ResetPasswordState() {
    oldField = newField = retypeField = HWND();
    oldLabel = newLabel = retypeLabel = HWND();
    changeOkButton = HWND();
    std::memset(storedPassword, 0, sizeof storedPassword);
    helpOpened = 0;
    noticeOpen = 0;
    noticeClosing = 0;
    noticeProc = nullptr;
    passwordProtected = 0;
    protectedAtStart = 0;
    std::memset(passwordAtStart, 0, sizeof passwordAtStart);
    wrongAttempts = 0;
    wrongAttemptTick = 0;
    loginLock = 0;
    lockedSince = 0;
    loginCheckRunning = 0;
    loginStatusLine = HWND();
    loginBoxOpen = 0;
    loginProblem = nullptr;
}
