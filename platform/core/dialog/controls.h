// The control classes: window procedures and what the dialog manager asks of
// them beyond messages.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Does what a click does: toggles an automatic check box, then reports
// BN_CLICKED to the parent.
void ClickButton(HWND button);

// A push button of the platform's button class.
bool IsPushButton(HWND window);

// The control's font as set by WM_SETFONT, or the platform's dialog font.
HFONT ControlFont(HFONT setFont);

// The control type bits of a control's style (BS_..., SS_...).
DWORD ControlType(HWND control);
// The control's own text, read past its window procedure.
std::string ControlText(HWND control);

}  // namespace platform
