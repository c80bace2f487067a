// Embedded mode: the saver window inside a window that another program
// gives (a screen-saver framework's, a settings program's preview, or the
// root), the framework window. That program holds the screen: our window is
// a child of the framework window that selects no input, so every key and
// button still reaches the framework; it takes no grab and no focus, and
// shows the framework's cursor. The framework window's size is the
// platform's screen, and its destruction ends the run.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "platform/core/backend.h"

namespace x11 {

// True, and noted, when a failed request was about the framework window or
// ours in it: the framework window is gone. Every drawing in flight then
// fails the same way, so the error handler does not show those errors.
bool IsErrorOfLostFramework(const XErrorEvent& error);

class EmbeddedMode {
public:
    // Takes framework (0: the root) as the window to draw in, and watches
    // only its size and life from now on. False, with the reason, when it is
    // not a window that can be drawn in.
    bool Embed(Display* display, Window framework, std::string* error);
    bool Active() const { return framework_ != 0; }
    Window Framework() const { return framework_; }
    bool OnRoot() const { return framework_ != 0 && framework_ == root_; }
    platform::Size Size() const { return size_; }

    // Our window filling it, with the screen's own visual and colour map,
    // whatever the framework window's are, so that everything drawn on the
    // saver window draws the same here.
    Window CreateSaver(unsigned long blackPixel);
    Window Saver() const { return saver_; }
    void Show(bool visible);

    bool IsFrameworkEvent(const XEvent& event) const;
    // A framework window's event; true when its size changed, and ours
    // with it.
    bool Follow(const XEvent& event);
    // The framework window is gone, and ours with it.
    bool Gone() const;

private:
    Display* display_ = nullptr;
    Window root_ = 0;
    Window framework_ = 0;
    Window saver_ = 0;
    platform::Size size_;
};

}  // namespace x11
