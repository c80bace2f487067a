// The system menu of a window, as far as the dialogs need it: a per-window
// copy whose Close item a dialog can grey.
#pragma once

#include "platform/types.h"

namespace platform {

// True when the window's own copy of the system menu has Close greyed or
// disabled; a window without a copy has the standard menu, Close enabled.
bool IsCloseDisabled(HWND window);

// Drops the window's copy, if any (when the window goes away).
void ForgetSystemMenu(HWND window);

}  // namespace platform
