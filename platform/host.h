// What the saver may ask of the host beyond the platform it was written for.
#pragma once

#include "platform/types.h"

// True while the keyboard and pointer are held for the saver window, so that
// no input reaches other programs.
BOOL HostInputLocked(HWND saver);
// Tells the host that the saver window is up and, when protected, holds the
// input, so that the desktop's idle machinery can go on: the display's own
// blanking is reset, and a locker waiting for the lock before suspend is
// told that the screen is held.
void HostSaverShown(HWND saver);
