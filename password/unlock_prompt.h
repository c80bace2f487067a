// The unlock prompt (template 2001) and the wrong-password notice (2002).
#pragma once

#include "platform/types.h"

extern WORD noticeOpen;
extern WORD noticeClosing;
extern DLGPROC noticeProc;

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
