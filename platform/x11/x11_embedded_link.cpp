// Embedded mode in the backend: the framework window is the platform's
// screen, one monitor at (0, 0), at the scale; the saver window in it is a
// window of the core's like any other.
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/x11_backend.h"

namespace x11 {

bool X11Backend::EmbedSaverIn(Window framework, std::string* error) {
    if (display_ == nullptr) return false;
    if (!embedded_.Embed(display_, framework, error)) return false;
    logical_ = LogicalScreenOf({}, embedded_.Size(), scale_);
    // Only the framework window's size and life matter now, not the screen's.
    if (randrEventBase_ >= 0) XRRSelectInput(display_, root_, 0);
    XSync(display_, False);  // a framework window destroyed meanwhile shows here as an error
    return true;
}

platform::NativeWindow X11Backend::CreateEmbeddedSaver(const platform::WindowSpec& spec) {
    const Window window = embedded_.CreateSaver(PixelOf(0x000000));
    if (window == 0) return 0;
    SetNames(window, spec.title);
    char resName[] = "scurrimps";
    char saverClass[] = "WindowsScreenSaverClass";
    XClassHint classHint{resName, saverClass};
    XSetClassHint(display_, window, &classHint);

    WindowState state;
    state.role = spec.role;
    state.bounds = {0, 0, logical_.primary.width, logical_.primary.height};
    state.parent = embedded_.Framework();
    windows_[window] = state;
    return static_cast<platform::NativeWindow>(window);
}

void X11Backend::ShowEmbeddedSaver(bool visible) {
    WindowState* state = Find(embedded_.Saver());
    if (state == nullptr) return;
    state->wantShown = visible;
    embedded_.Show(visible);
}

// The core learns the framework window's new size as the screen's.
void X11Backend::DispatchFrameworkEvent(const XEvent& event, platform::EventSink& sink) {
    const Window saver = embedded_.Saver();
    if (embedded_.Follow(event)) {
        logical_ = LogicalScreenOf({}, embedded_.Size(), scale_);
        if (WindowState* state = Find(saver)) state->bounds = {0, 0, logical_.primary.width, logical_.primary.height};
        sink.OnScreenChange();
    } else if (embedded_.Gone()) {
        Forget(saver);
    }
}

}  // namespace x11
