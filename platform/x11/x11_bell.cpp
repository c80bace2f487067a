// The bell and the keyboard's lock state, from the server's keyboard.
#include <X11/XKBlib.h>

#include "platform/x11/x11_backend.h"

namespace x11 {

void X11Backend::Beep() {
    if (display_ == nullptr) return;
    XBell(display_, 0);
    XFlush(display_);
}

bool X11Backend::CapsLockOn() {
    if (display_ == nullptr) return false;
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & LockMask) != 0;
}

}  // namespace x11
