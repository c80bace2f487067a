// Another client of the lock's display that goes for the moments a lock may
// be weak, for the end-to-end tests of the holder:
//
//   intruder kill-grab ID SECONDS   have the server close the connection of
//                                   ID's client (XKillClient), take the
//                                   keyboard and pointer in the gap before
//                                   the lock connects again ("grabbed", or
//                                   "missed" within 5 s), hold them SECONDS
//                                   and print "keys N" (the key presses that
//                                   came to it) and "released"
//   intruder crowd ID SECONDS       put a green window under everything, take
//                                   every client slot the server has, have
//                                   ID's client closed ("killed"), and for
//                                   SECONDS take each slot that comes free
//                                   with a connection that sends nothing,
//                                   made every other millisecond;
//                                   from a second after the kill it tries
//                                   both grabs every millisecond and looks
//                                   for the green every 20 ms. Prints
//                                   "clients N grabs N green N looks N",
//                                   then frees every slot and prints "done"
//   intruder second-master NAME SECONDS
//                                   with the master pair NAME (made by
//                                   xinput create-master NAME) as its own,
//                                   tries both grabs every millisecond and
//                                   types into a window of its own focused
//                                   for that pair, for SECONDS; prints
//                                   "grabs N keys N"
//
// Exit status 0 when the attack could be made, 1 when not, 2 on a usage or
// connection error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

void Say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void Pause(long milliseconds) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    nanosleep(&pause, nullptr);
}

long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

bool GrabBoth(Display* display) {
    const Window root = DefaultRootWindow(display);
    const bool keyboard =
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    const bool pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                      None, CurrentTime) == GrabSuccess;
    return keyboard && pointer;
}

// Each grab won is given back at once and counted.
int TryGrabs(Display* display) {
    const Window root = DefaultRootWindow(display);
    int won = 0;
    if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
        ++won;
        XUngrabKeyboard(display, CurrentTime);
    }
    if (XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) == GrabSuccess) {
        ++won;
        XUngrabPointer(display, CurrentTime);
    }
    XSync(display, False);
    return won;
}

int KillGrab(Display* display, Window window, int seconds) {
    XKillClient(display, window);
    XSync(display, False);
    bool won = false;
    for (const long until = NowMs() + 5000; !won && NowMs() < until;) {
        won = GrabBoth(display);
        if (!won) {
            XUngrabKeyboard(display, CurrentTime);
            XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            Pause(1);
        }
    }
    if (!won) {
        Say("missed");
        return 1;
    }
    Say("grabbed");
    int keys = 0;
    for (const long until = NowMs() + seconds * 1000L; NowMs() < until;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress) ++keys;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
    }
    std::printf("keys %d\n", keys);
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    Say("released");
    return 0;
}

// A connection to the display's local socket that sends nothing.
int RawConnection(const char* displayName) {
    const char* colon = std::strrchr(displayName, ':');
    if (colon == nullptr) return -1;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(std::atoi(colon + 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool GreenSeen(Display* display, int side) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(side),
                              static_cast<unsigned>(side), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool seen = false;
    for (int y = 0; y < side && !seen; ++y) {
        for (int x = 0; x < side && !seen; ++x) seen = (XGetPixel(image, x, y) & 0xFFFFFF) == 0x00FF00;
    }
    XDestroyImage(image);
    return seen;
}

int Crowd(Display* display, Window window, int seconds) {
    constexpr int kSide = 64;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00FF00;
    const Window bright = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kSide, kSide, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XLowerWindow(display, bright);
    XMapWindow(display, bright);
    XSync(display, False);
    std::vector<Display*> crowd;
    while (crowd.size() < 4096) {
        Display* more = XOpenDisplay(nullptr);
        if (more == nullptr) break;
        crowd.push_back(more);
    }
    // the kill and, at once, a burst of connections queued behind it: the
    // first one the server takes after the kill has the slot it freed
    std::vector<int> raw;
    XKillClient(display, window);
    XFlush(display);
    for (int i = 0; i < 200; ++i) {
        const int fd = RawConnection(DisplayString(display));
        if (fd >= 0) raw.push_back(fd);
    }
    XSync(display, False);
    Say("killed");
    const long killed = NowMs();
    int grabs = 0, green = 0, looks = 0;
    for (long tick = 0; NowMs() < killed + seconds * 1000L; ++tick) {
        // every slot that comes free is taken at once by a connection that
        // sends nothing: while the server is full it waits unanswered, and
        // the first one after a slot came free has it
        if (tick % 2 == 0) {
            const int fd = RawConnection(DisplayString(display));
            if (fd >= 0) raw.push_back(fd);
        }
        if (NowMs() >= killed + 1000) {
            grabs += TryGrabs(display);
            if (tick % 20 == 0) {
                ++looks;
                if (GreenSeen(display, kSide)) ++green;
            }
        }
        Pause(1);
    }
    std::printf("clients %zu grabs %d green %d looks %d\n", crowd.size() + 1, grabs, green, looks);
    for (int fd : raw) close(fd);
    for (Display* each : crowd) XCloseDisplay(each);
    XDestroyWindow(display, bright);
    XSync(display, False);
    Say("done");
    return 0;
}

// The master pointer and keyboard named "NAME pointer" and "NAME keyboard".
bool FindMaster(Display* display, const std::string& name, int* pointer, int* keyboard) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
    *pointer = *keyboard = 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XIMasterPointer && name + " pointer" == devices[i].name) *pointer = devices[i].deviceid;
        if (devices[i].use == XIMasterKeyboard && name + " keyboard" == devices[i].name) {
            *keyboard = devices[i].deviceid;
        }
    }
    XIFreeDeviceInfo(devices);
    return *pointer != 0 && *keyboard != 0;
}

int SecondMaster(Display* display, const std::string& name, int seconds) {
    int major = 2, minor = 0;
    int pointer = 0, keyboard = 0;
    if (XIQueryVersion(display, &major, &minor) != Success || !FindMaster(display, name, &pointer, &keyboard)) {
        std::fprintf(stderr, "intruder: no master pair named %s\n", name.c_str());
        return 1;
    }
    // This client's core grabs and its XTEST keys go to that pair now.
    XISetClientPointer(display, None, pointer);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask;
    const Window target = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, target);
    XSync(display, False);
    Pause(100);
    XISetFocus(display, keyboard, target, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display, XK_a);
    int grabs = 0, keys = 0;
    for (long tick = 0, until = NowMs() + seconds * 1000L; NowMs() < until; ++tick) {
        grabs += TryGrabs(display);
        if (tick % 100 == 0) {
            XISetFocus(display, keyboard, target, CurrentTime);
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
            XSync(display, False);
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress && event.xkey.window == target) ++keys;
        }
        Pause(1);
    }
    std::printf("grabs %d keys %d\n", grabs, keys);
    std::fflush(stdout);
    return 0;
}

int Usage() {
    std::fputs("usage: intruder kill-grab ID SECONDS | crowd ID SECONDS | second-master NAME SECONDS\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string command = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("intruder: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    int status = 2;
    if (command == "kill-grab") {
        status = KillGrab(display, window, std::atoi(argv[3]));
    } else if (command == "crowd") {
        status = Crowd(display, window, std::atoi(argv[3]));
    } else if (command == "second-master") {
        status = SecondMaster(display, argv[2], std::atoi(argv[3]));
    } else {
        status = Usage();
    }
    XCloseDisplay(display);
    return status;
}
