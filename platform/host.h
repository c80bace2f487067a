// What the saver may ask of the host beyond the platform it was written for.
#pragma once

#include "platform/core/backend.h"
#include "platform/core/window_internal.h"
#include "platform/types.h"

// True while the keyboard and pointer are held for the saver window, so that
// no input reaches other programs. Defined here, over the backend, so that it
// links with either backend.
inline BOOL HostInputLocked(HWND saver) {
    platform::NativeWindow native = platform::NativeOf(saver);
    return native != 0 && platform::CurrentBackend().InputGrabbed(native);
}
