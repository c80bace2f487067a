// What the saver may ask of the host beyond the platform it was written for.
#pragma once

#include "platform/types.h"

// True while the keyboard and pointer are held for the saver window, so that
// no input reaches other programs.
BOOL HostInputLocked(HWND saver);
