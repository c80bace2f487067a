/*
 * Spots a repeat from two events alone, checking next's type before reading its key fields.
 */
#include "platform/x11/x11_key_repeat.h"

namespace x11 {

bool IsRepeatPair(const XKeyEvent& release, const XEvent& next) {
    return release.type == KeyRelease && next.type == KeyPress && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
}

}  // namespace x11
