// Splits the screen into RandR monitors for the end-to-end tests, and keeps
// them: the X server drops the monitors that a client set when that client
// disconnects, so this one stays connected until it is killed.
//
//   xmonitors WxH+X+Y[*] ...   one argument a monitor; "*" marks the primary
//                              (the first one when none is marked)
//
// It prints "ready" once the server lists the monitors, then sleeps. The
// first monitor takes the screen's outputs, so that the server's own
// monitor for them goes away and only the ones given here are listed.
// SIGTERM or SIGINT deletes them before it ends: the server tells its
// clients of that, which it does not when it drops them on a disconnect.
//
// Exit status 2 on a usage or connection error, 1 when the server has no
// RandR 1.5 or refuses the monitors.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

bool ParseMonitor(const char* text, Monitor* monitor) {
    int used = 0;
    if (std::sscanf(text, "%dx%d+%d+%d%n", &monitor->width, &monitor->height, &monitor->x,
                    &monitor->y, &used) != 4) {
        return false;
    }
    const std::string rest = text + used;
    if (!rest.empty() && rest != "*") return false;
    monitor->primary = rest == "*";
    return monitor->width > 0 && monitor->height > 0;
}

int Usage() {
    std::fputs("usage: xmonitors WxH+X+Y[*] ...\n", stderr);
    return 2;
}

// Millimetres at the screen's own density, so that the monitors do not
// change the dots per inch a program computes.
int Millimetres(int pixels, int screenPixels, int screenMillimetres) {
    return screenPixels > 0 ? pixels * screenMillimetres / screenPixels : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked until the wait below, so that no request can come too early.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &previous);
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    std::vector<Monitor> monitors;
    for (int i = 1; i < argc; ++i) {
        Monitor monitor;
        if (!ParseMonitor(argv[i], &monitor)) return Usage();
        monitors.push_back(monitor);
    }
    if (monitors.empty()) return Usage();
    bool anyPrimary = false;
    for (const Monitor& monitor : monitors) anyPrimary = anyPrimary || monitor.primary;
    if (!anyPrimary) monitors.front().primary = true;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("xmonitors: cannot open the display\n", stderr);
        return 2;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
        std::fputs("xmonitors: the server has no RandR 1.5\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    const int outputs = resources != nullptr ? resources->noutput : 0;

    std::vector<Atom> names;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Monitor& wanted = monitors[i];
        const int outputCount = i == 0 ? outputs : 0;
        XRRMonitorInfo* info = XRRAllocateMonitor(display, outputCount);
        const std::string name = "TEST-" + std::to_string(i);
        names.push_back(XInternAtom(display, name.c_str(), False));
        info->name = names.back();
        info->primary = wanted.primary ? True : False;
        info->automatic = False;
        info->x = wanted.x;
        info->y = wanted.y;
        info->width = wanted.width;
        info->height = wanted.height;
        info->mwidth = Millimetres(wanted.width, DisplayWidth(display, screen),
                                   DisplayWidthMM(display, screen));
        info->mheight = Millimetres(wanted.height, DisplayHeight(display, screen),
                                    DisplayHeightMM(display, screen));
        for (int o = 0; o < outputCount; ++o) info->outputs[o] = resources->outputs[o];
        XRRSetMonitor(display, root, info);
        XRRFreeMonitors(info);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);

    int listed = 0;
    XRRMonitorInfo* active = XRRGetMonitors(display, root, True, &listed);
    if (active != nullptr) XRRFreeMonitors(active);
    if (listed != static_cast<int>(monitors.size())) {
        std::fprintf(stderr, "xmonitors: the server lists %d monitors, not %zu\n", listed,
                     monitors.size());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!stopRequested) sigsuspend(&previous);
    for (Atom name : names) XRRDeleteMonitor(display, root, name);
    XCloseDisplay(display);
    return 0;
}
