// The keyboard and the pointer grabbed with one wait. XGrabKeyboard and
// XGrabPointer each send their request and wait for its answer: two round
// trips, and two sleeps and wakes of the program. Here both requests go out
// together, and the keyboard's answer is taken on its way in while Xlib
// waits for the pointer's.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

struct GrabAnswers {
    bool keyboard = false;
    bool pointer = false;
};

// The requests that XGrabKeyboard(display, window, False, GrabModeAsync,
// GrabModeAsync, CurrentTime) and XGrabPointer(display, window, True,
// pointerEvents, GrabModeAsync, GrabModeAsync, None, None, CurrentTime)
// send, in that order. A grab is granted only when the server says so: one
// refused with an error (reported to the program's error handler, as
// Xlib's calls do) is not.
GrabAnswers GrabKeyboardAndPointer(Display* display, Window window, unsigned int pointerEvents);

}  // namespace x11
