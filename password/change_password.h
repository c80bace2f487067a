// The change-password dialog (template 2000).
#pragma once

#include "platform/types.h"

constexpr DWORD PASSWORD_HELP_CONTEXT = 9000;

extern HWND oldField, newField, retypeField;
extern HWND oldLabel, newLabel, retypeLabel;
extern HWND changeOkButton;
extern char storedPassword[21];
extern BOOL helpOpened;

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
