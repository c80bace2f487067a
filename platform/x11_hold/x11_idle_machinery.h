// The desktop's idle machinery, told that a full-screen saver covers the
// screen: the X server's own screen saver is reset, and a locker waiting
// before suspend (xss-lock's XSS_SLEEP_LOCK_FD) is let go.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

void TellIdleMachineryCovered(Display* display);

}  // namespace x11
