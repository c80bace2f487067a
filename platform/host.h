// What the saver may ask of the host beyond the platform it was written for.
#pragma once

#include "platform/types.h"

// True while the keyboard and pointer are held for the saver window, so that
// no input reaches other programs.
BOOL HostInputLocked(HWND saver);

// Asked when another program has destroyed the saver window's screen window:
// true puts up a new one in its place, taking the input again; false, or no
// keeper, destroys the saver window as if it were closed.
using SaverWindowKeeper = BOOL (*)();
void HostKeepSaverWindowWhen(SaverWindowKeeper keeper);
