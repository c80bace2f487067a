// Words on the locked screen while another client holds the keyboard or the
// mouse (it took them in the moment between two connections of the lock, or
// keeps a grab the lock cannot break): the screen stays covered, but what is
// typed now goes to that client, so it must not look like a lock that waits
// for its password. A window of the holder's own inside the saver, above the
// module's drawing, with the server's own font.
#pragma once

#include <X11/Xlib.h>

class GrabNotice {
public:
    // Made unmapped inside a new saver window, on top of its children.
    void Make(Display* display, Window saver);
    // Shown or hidden; nothing is asked when that is how it is already.
    void Show(bool shown);
    Window Id() const { return window_; }
    bool Shown() const { return shown_; }
    void Draw();

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    bool shown_ = false;
    int width_ = 0, height_ = 0;
};
