// The configuration dialog (template 2003).
#pragma once

#include "platform/types.h"

extern HWND setPasswordButton;
extern HWND configOkButton;

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
