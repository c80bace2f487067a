// The display the program runs on: the Wayland compositor that
// WAYLAND_DISPLAY names when it answers, else the X server of DISPLAY;
// SCURRIMPS_BACKEND=x11 or wayland decides instead. A saver started with
// WAYLAND_DISPLAY set never runs on X11: there an X11 lock would hold only
// the X clients (XWayland's), and every Wayland window would still get the
// keys.
#pragma once

#include "platform/core/backend.h"

namespace x11 {
class X11Backend;
}
namespace wayland {
class WaylandBackend;
}

struct OpenedBackend {
    platform::Backend* backend = nullptr;  // nullptr: none, after saying why
    x11::X11Backend* x11 = nullptr;        // the one that is open
    wayland::WaylandBackend* wayland = nullptr;
    void Close();
};

// saver: the command line asks for the saver; embedded: for embedded mode,
// which only X11 has.
OpenedBackend OpenBackend(bool saver, bool embedded);

// True when a saver would run on the X server, as OpenBackend decides,
// without connecting to anything: where a lock's holder can hold the screen.
bool SaverRunsOnX11();
