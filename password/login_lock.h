// The login lock (`/s --lock`): a lock whatever control.ini says, opened by
// the login password of the user who runs the program, checked through PAM.
// The unlock prompt is the same dialog; in this mode its text names the user
// and the time the screen was locked, its field holds any character, a line
// below the buttons warns of Caps Lock and shows that the check is running,
// and every message of PAM's modules is shown in a box over it. The
// wrong-password notice says that the login password was wrong, or why it
// could not be checked.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

// The one place that decides: called before the entry routine runs the
// saver; everything else asks LoginLockChosen.
void ChooseLoginLock();
BOOL LoginLockChosen();

// How long a check may take before the prompt gives up on it.
constexpr UINT LOGIN_CHECK_TIME_LIMIT_MS = 60000;

// Posted to the prompt when the check's answer may be read.
constexpr UINT WM_LOGINCHECKED = WM_USER + 100;

// The prompt's part in the login lock, called from DLGGETPASSWORD.
void OpenLoginPrompt(HWND dialog);
// The wrong-password notice in this mode: it names the login password, or
// says why the check failed, and grows to hold its text.
void OpenLoginNotice(HWND notice);
// OK: starts the check; the prompt stays open and takes no input until the
// answer comes.
void StartLoginCheck(HWND dialog);
// The prompt's other messages in this mode: the answer may be in
// (WM_LOGINCHECKED), the time limit has passed or the status line is due
// (WM_TIMER), each of which may end the prompt; and the prompt is going
// (WM_DESTROY), which abandons a check still under way.
BOOL LoginPromptMessage(HWND dialog, UINT message, WPARAM wParam);
