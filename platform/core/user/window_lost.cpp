// Windows whose native window another program destroyed. A lock must not
// lose its screen: the saver window gets a new native window when the host
// keeps it, and keeps asking for one until it has it. Every other window,
// and a saver window that is not kept, is destroyed as if it were closed,
// so a dialog's loop ends as if cancelled and never goes on taking keys for
// a window that no one sees.
#include <string>

#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/no_throw.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

bool ReplaceNative(Window& w) {
    // without memory now, it is asked again later
    const bool made = FailureOnException(false, [&w] {
        const std::string title(w.text.View());
        return CreateNative(w, title.c_str());
    });
    if (!made) return false;
    w.nativeLost = false;
    if (IsShown(w)) CurrentBackend().ShowWindow(w.native, true);
    if (OwnActiveWindow() == w.handle) CurrentBackend().Activate(w.native);
    InvalidateWindow(w.handle, nullptr, true);
    if (w.frame.top > 0 && IsShown(w)) w.needsFrame = true;
    return true;
}

}  // namespace

void HandleLostNative(NativeWindow native) {
    const HWND handle = WindowFromNative(native);
    Window* w = LookupWindow(handle);
    if (w == nullptr || IsStandIn(*w) || w->destroying) return;
    w->native = 0;  // nothing more may be asked of it
    WindowLayoutChanged();
    if (w->role == WindowRole::Saver && HostKeepsSaverWindow()) {
        w->nativeLost = true;
        ReplaceNative(*w);
        return;
    }
    DestroyWindow(handle);
}

void RenewLostNatives() {
    for (HWND h : TopLevelWindows()) {
        Window* w = LookupWindow(h);
        if (w != nullptr && w->nativeLost && !w->destroying) ReplaceNative(*w);
    }
}

}  // namespace platform
