// A fresh start of the USER part, for ResetCore.
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {

void ResetUser() {
    for (HWND h : TopLevelWindows())
        if (NativeWindow native = NativeOf(h)) CurrentBackend().DestroyWindow(native);
    ResetWindowStore();
    ResetClasses();
    ResetFocusState();
    ResetMessages();
    ResetRegisteredMessages();
    ResetInput();
    ResetTimers();
    ResetHooks();
    ResetCursor();
    ResetHost();
}

}  // namespace platform
