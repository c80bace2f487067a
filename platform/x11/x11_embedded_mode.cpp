#include "platform/x11/x11_embedded_mode.h"

#include <algorithm>

#include "platform/x11_hold/x11_quiet_questions.h"

namespace x11 {
namespace {

// The error handler cannot reach the backend: it learns here which windows
// are the framework's and ours in it, and says here that they are gone. A
// request on them that fails for want of the window means the framework
// window was destroyed before its DestroyNotify was read.
Window frameworkForErrors = 0;
Window saverForErrors = 0;
bool frameworkLost = false;

unsigned Extent(int length) { return static_cast<unsigned>(std::max(1, length)); }

}  // namespace

bool IsErrorOfLostFramework(const XErrorEvent& error) {
    if (frameworkForErrors == 0) return false;
    if (error.error_code != BadWindow && error.error_code != BadDrawable) return false;
    if (error.resourceid != frameworkForErrors && error.resourceid != saverForErrors) return false;
    frameworkLost = true;
    return true;
}

bool EmbeddedMode::Embed(Display* display, Window framework, std::string* error) {
    display_ = display;
    root_ = DefaultRootWindow(display);
    if (framework == 0) framework = root_;
    XWindowAttributes attributes;
    bool exists = false;
    {
        QuietQuestions quiet(display_);
        exists = XGetWindowAttributes(display_, framework, &attributes) != 0;
    }
    if (!exists) {
        *error = "no such window";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        *error = "the window is input-only and cannot be drawn in";
        return false;
    }
    framework_ = framework;
    frameworkForErrors = framework;
    frameworkLost = false;
    size_ = {attributes.width, attributes.height};
    XSelectInput(display_, framework, StructureNotifyMask);
    if (framework != root_) XSelectInput(display_, root_, NoEventMask);
    return true;
}

Window EmbeddedMode::CreateSaver(unsigned long blackPixel) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWEventMask;
    attributes.background_pixel = blackPixel;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display_, screen);
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    if (OnRoot()) {
        // On the root it is the desktop's backdrop, which no window manager frames.
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    saver_ = XCreateWindow(display_, framework_, 0, 0, Extent(size_.width), Extent(size_.height), 0,
                           DefaultDepth(display_, screen), InputOutput, DefaultVisual(display_, screen), mask,
                           &attributes);
    saverForErrors = saver_;
    return saver_;
}

void EmbeddedMode::Show(bool visible) {
    if (saver_ == 0) return;
    if (!visible) {
        XUnmapWindow(display_, saver_);
        return;
    }
    XMapWindow(display_, saver_);
    if (OnRoot()) XLowerWindow(display_, saver_);
}

bool EmbeddedMode::IsFrameworkEvent(const XEvent& event) const {
    return framework_ != 0 && event.xany.window == framework_;
}

bool EmbeddedMode::Follow(const XEvent& event) {
    switch (event.type) {
    case ConfigureNotify: {
        const platform::Size size{event.xconfigure.width, event.xconfigure.height};
        if (size.width == size_.width && size.height == size_.height) return false;
        size_ = size;
        // Filled at once.
        if (saver_ != 0) XResizeWindow(display_, saver_, Extent(size.width), Extent(size.height));
        return true;
    }
    case DestroyNotify:
        // Our window went with it; nothing more may be asked of either.
        frameworkLost = true;
        saver_ = 0;
        return false;
    default:
        return false;
    }
}

bool EmbeddedMode::Gone() const { return framework_ != 0 && frameworkLost; }

}  // namespace x11
