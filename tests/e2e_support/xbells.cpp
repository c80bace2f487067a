// Prints one line, "bell", for every bell that the X server rings (XKB's
// bell notification), as soon as it rings; "ready" once it listens. Runs
// until the server goes or it is killed.
//   usage: xbells
#include <X11/XKBlib.h>

#include <cstdio>

int main() {
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display* display = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (display == nullptr) {
        std::fprintf(stderr, "xbells: no display with XKB (reason %d)\n", reason);
        return 1;
    }
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent next;
        XNextEvent(display, &next);
        if (next.type != event) continue;
        const auto* xkb = reinterpret_cast<const XkbAnyEvent*>(&next);
        if (xkb->xkb_type != XkbBellNotify) continue;
        std::puts("bell");
        std::fflush(stdout);
    }
}
