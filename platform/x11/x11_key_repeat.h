// The X server's repeat of a held key, told apart from real key strokes.
// Pure, so that it can be checked without a display.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Without detectable repeat, the server repeats a held key as a release and
// a press with one time stamp: true when release and the event after it are
// such a pair.
bool IsRepeatPair(const XKeyEvent& release, const XEvent& next);

}  // namespace x11
