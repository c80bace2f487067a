// Saver mode: the saver window inside a window that another program gives
// (a screen-saver framework's, a settings program's preview, or the root).
// That program holds the screen: our window is a child of its window that
// selects no input, so every key and button still reaches the framework; it
// takes no grab and no focus, and shows the framework's cursor. The host's
// size is the platform's screen, and the host's destruction ends the run.
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/x11_backend.h"

namespace x11 {
namespace {

// The error handler cannot reach the backend: it learns here which windows
// are the host's, and says here that the host is gone. A request on them that
// fails for want of the window means the host was destroyed before its
// DestroyNotify was read; every drawing in flight then fails the same way, so
// those errors are not shown.
Window hostForErrors = 0;
Window embeddedForErrors = 0;
bool hostLost = false;

}  // namespace

// Called by the error handler before it reports an error.
bool IsErrorOfLostHost(const XErrorEvent& error) {
    if (hostForErrors == 0) return false;
    if (error.error_code != BadWindow && error.error_code != BadDrawable) return false;
    if (error.resourceid != hostForErrors && error.resourceid != embeddedForErrors) return false;
    hostLost = true;
    return true;
}

bool X11Backend::EmbedSaverIn(Window host, std::string* error) {
    if (display_ == nullptr) return false;
    if (host == 0) host = root_;
    XWindowAttributes attributes;
    if (!WindowExists(host) || !XGetWindowAttributes(display_, host, &attributes)) {
        *error = "no such window";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        *error = "the window is input-only and cannot be drawn in";
        return false;
    }
    host_ = host;
    hostForErrors = host;
    hostLost = false;
    hostSize_ = {attributes.width, attributes.height};
    // The host is the platform's screen, one monitor at (0, 0), at the scale.
    logical_ = LogicalScreenOf({}, hostSize_, scale_);
    // Only the host's size and life matter now, not the screen's.
    XSelectInput(display_, host, StructureNotifyMask);
    if (host != root_) XSelectInput(display_, root_, NoEventMask);
    if (randrEventBase_ >= 0) XRRSelectInput(display_, root_, 0);
    XSync(display_, False);  // a host destroyed meanwhile shows here as an error
    return true;
}

// Our window has the screen's own visual and colour map, whatever the host's
// are, so that everything drawn on the saver window draws the same here.
platform::NativeWindow X11Backend::CreateEmbeddedSaver(const platform::WindowSpec& spec) {
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWEventMask;
    attributes.background_pixel = PixelOf(0x000000);
    attributes.border_pixel = 0;
    attributes.colormap = colormap_;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    if (host_ == root_) {
        // On the root it is the desktop's backdrop, which no window manager frames.
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    const platform::Size size = logical_.primary;
    Window window = XCreateWindow(display_, host_, 0, 0,
                                  static_cast<unsigned>(std::max(1, hostSize_.width)),
                                  static_cast<unsigned>(std::max(1, hostSize_.height)), 0, depth_,
                                  InputOutput, visual_, mask, &attributes);
    if (window == 0) return 0;
    SetNames(window, spec.title);
    char resName[] = "scurrimps";
    char saverClass[] = "WindowsScreenSaverClass";
    XClassHint classHint{resName, saverClass};
    XSetClassHint(display_, window, &classHint);

    WindowState state;
    state.role = spec.role;
    state.bounds = {0, 0, size.width, size.height};
    state.parent = host_;
    windows_[window] = state;
    embedded_ = window;
    embeddedForErrors = window;
    return static_cast<platform::NativeWindow>(window);
}

void X11Backend::ShowEmbeddedSaver(bool visible) {
    WindowState* state = Find(embedded_);
    if (state == nullptr) return;
    state->wantShown = visible;
    if (!visible) {
        XUnmapWindow(display_, embedded_);
        return;
    }
    XMapWindow(display_, embedded_);
    if (host_ == root_) XLowerWindow(display_, embedded_);
}

bool X11Backend::IsHostEvent(const XEvent& event) const {
    return host_ != 0 && event.xany.window == host_;
}

void X11Backend::DispatchHostEvent(const XEvent& event, platform::EventSink& sink) {
    switch (event.type) {
    case ConfigureNotify: {
        const platform::Size size{event.xconfigure.width, event.xconfigure.height};
        if (size.width == hostSize_.width && size.height == hostSize_.height) break;
        hostSize_ = size;
        logical_ = LogicalScreenOf({}, hostSize_, scale_);
        // Filled at once; the core learns the new size as the screen's.
        if (WindowState* state = Find(embedded_)) {
            state->bounds = {0, 0, logical_.primary.width, logical_.primary.height};
            XResizeWindow(display_, embedded_, static_cast<unsigned>(std::max(1, size.width)),
                          static_cast<unsigned>(std::max(1, size.height)));
        }
        sink.OnScreenChange();
        break;
    }
    case DestroyNotify:
        // Our window went with it; nothing more may be asked of either.
        hostLost = true;
        Forget(embedded_);
        embedded_ = 0;
        break;
    default:
        break;
    }
}

bool X11Backend::HostGone() const { return host_ != 0 && hostLost; }

}  // namespace x11
