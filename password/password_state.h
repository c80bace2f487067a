// The password dialogs' module-wide state and constants: the change-password
// dialog's controls and the stored password it compares with, the
// wrong-password notice's flags, what the lock read at start and its wrong
// attempts. Defined in password_state.cpp.
#pragma once

#include <cstdint>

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

// "PWProtected" of the program's section, as LoadSettings read it and the
// configuration dialog sets it.
extern WORD passwordProtected;

// What the lock read from control.ini when the saver started, standing while
// the file cannot be read whole (lock_settings.h).
extern WORD protectedAtStart;
extern char passwordAtStart[MAX_PASSWORD_LEN + 1];

// The wait after wrong passwords (retry_delay.h): it starts at the first
// delay and doubles with every wrong password, up to the longest.
constexpr DWORD FIRST_RETRY_DELAY_MS = 1000;
constexpr DWORD LONGEST_RETRY_DELAY_MS = 30000;
extern WORD wrongAttempts;
extern DWORD wrongAttemptTick;  // GetTickCount() at the last wrong password

// The login lock (login_lock.h): chosen on the command line before the saver
// starts; the time the screen was locked; the check under way.
extern WORD loginLock;
extern std::int64_t lockedSince;  // seconds since the epoch
extern WORD loginCheckRunning;
extern HWND loginStatusLine;
// The box of PAM's messages is open over the prompt, which lets it take the
// activation as it lets the notice.
extern WORD loginBoxOpen;
// What the notice says instead of "Incorrect password" while it tells of a
// check that failed.
extern LPCSTR loginProblem;

// Puts every value above back to its value at program start.
void ResetPasswordState();
