// The unlock prompt (template IDD_GET_PASSWORD) and its wrong-password notice
// (IDD_INVALID_PASSWORD), exported by the module.
#pragma once

#include "platform/types.h"

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the wrong-password notice modally over the prompt, as after a wrong
// password; it is not shown when its procedure instance cannot be made.
void ShowWrongPasswordNotice(HWND prompt);
