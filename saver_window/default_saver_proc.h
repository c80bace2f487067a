// The saver window's default handling: hidden cursor, held activation, and
// dismissal on real input through the password gate.
#pragma once

#include "platform/types.h"

LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AskUnlock(HWND owner);
