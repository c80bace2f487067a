#include "platform/host.h"

#include "platform/core/backend.h"
#include "platform/core/user/user_internal.h"

BOOL HostInputLocked(HWND saver) {
    platform::NativeWindow native = platform::NativeOf(saver);
    return native != 0 && platform::CurrentBackend().InputGrabbed(native);
}
