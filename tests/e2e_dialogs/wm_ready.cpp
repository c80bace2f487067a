// Waits until a window manager really manages windows: maps a window of its
// own and waits for the manager to reparent it into a frame. A manager that
// has only announced itself may still drop the map requests of its start-up.
//
//   wm_ready SECONDS
//
// Exit status 0 once a window was managed, 1 when none was within SECONDS,
// 2 on a usage or connection error.
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: wm_ready SECONDS\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("wm_ready: cannot open the display\n", stderr);
        return 2;
    }
    Window root = DefaultRootWindow(display);
    Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    int status = 1;
    while (status != 0) {
        while (status != 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ReparentNotify && event.xreparent.parent != root) status = 0;
        }
        if (status == 0) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return status;
}
