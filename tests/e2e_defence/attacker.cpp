// A hostile X client for the end-to-end tests of the lock: another program
// of the same user, doing to the saver window what any X client may do.
//
//   attacker unmap-grab ID SECONDS  unmap the window and take the keyboard
//                                   and pointer in the same breath, until the
//                                   grabs are won; hold them SECONDS, then
//                                   give them back
//   attacker destroy ID             destroy the window
//   attacker unmap ID               unmap the window
//   attacker reparent ID SECONDS    move the window into an unmapped window
//                                   of ours, which lives SECONDS
//   attacker reparent-root ID       move the window onto the root, on top
//   attacker resize ID              make the window 1 x 1 pixel
//   attacker shape ID               cut the window's shape down to 1 x 1
//   attacker child ID SECONDS       put a red override-redirect child window
//                                   inside it, raise it again a second later
//                                   ("raised"); it lives SECONDS more
//   attacker watch ID SECONDS       put a bright green window under everything
//                                   and, for SECONDS, try to take the keyboard
//                                   and the pointer every millisecond and look
//                                   for the green on the screen every 20 ms;
//                                   prints "grabs N green N looks N": grabs
//                                   won, looks that saw green, looks made
//   attacker send-keys ID TEXT      send the keys of TEXT and Return to the
//                                   window with XSendEvent
//   attacker swarm ID COUNT SECONDS put COUNT small children inside it and
//                                   keep them all moving for SECONDS
//   attacker destroy-each ID COUNT  destroy the window, then each window of
//                                   its class that takes its place, COUNT
//                                   windows in all
//   attacker kill-client ID         have the server close the connection of
//                                   the client that made ID (XKillClient), then
//                                   print "covered again after N ms" once a
//                                   saver window is viewable on the root, or
//                                   "not covered" after 10 s
//   attacker watch-map ID NAME SECONDS
//                                   print "watching", then "mapped" once a
//                                   window named NAME is mapped inside it;
//                                   exit 1 after SECONDS without one. It
//                                   asks the server nothing about the small
//                                   windows, so it answers at once however
//                                   busy the server is with them.
//
// Each prints "done" once its requests have reached the server (unmap-grab
// prints "grabbed" and then "released"). Exit status 0 on success, 1 when
// the attack could not be made, 2 on a usage or connection error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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

void Linger(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) Pause(100);
}

// The requests made have reached the server and taken effect.
int Done(Display* display) {
    XSync(display, False);
    Say("done");
    return 0;
}

bool Exists(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

// The unmap and both grabs go out in one buffer, so the server takes them
// one after the other, before the saver can answer the unmap.
bool UnmapAndGrab(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    XUnmapWindow(display, window);
    const int keyboard =
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime);
    if (keyboard == GrabSuccess && pointer == GrabSuccess) return true;
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return false;
}

int UnmapGrab(Display* display, Window window, int seconds) {
    bool won = false;
    for (int attempt = 0; attempt < 200 && !won; ++attempt) {
        won = UnmapAndGrab(display, window);
        if (!won) Pause(20);
    }
    if (!won) return 1;
    Say("grabbed");
    Linger(seconds);
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    Say("released");
    return 0;
}

int Unmap(Display* display, Window window) {
    XUnmapWindow(display, window);
    return Done(display);
}

int Destroy(Display* display, Window window) {
    XDestroyWindow(display, window);
    return Done(display);
}

int Reparent(Display* display, Window window, int seconds) {
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window hideout = XCreateWindow(display, root, 0, 0, 10, 10, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWOverrideRedirect,
                                         &attributes);
    XReparentWindow(display, window, hideout, 0, 0);
    Done(display);
    Linger(seconds);
    return 0;
}

int ReparentToRoot(Display* display, Window window) {
    XReparentWindow(display, window, DefaultRootWindow(display), 0, 0);
    return Done(display);
}

int Resize(Display* display, Window window) {
    XMoveResizeWindow(display, window, 0, 0, 1, 1);
    return Done(display);
}

int Shape(Display* display, Window window) {
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return 1;
    XRectangle corner{0, 0, 1, 1};
    XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, &corner, 1, ShapeSet, Unsorted);
    return Done(display);
}

int Child(Display* display, Window window, int seconds) {
    const int screen = DefaultScreen(display);
    XColor red{};
    red.red = 0xFFFF;
    XAllocColor(display, DefaultColormap(display, screen), &red);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = red.pixel;
    const Window child = XCreateWindow(display, window, 100, 100, 400, 300, 0, CopyFromParent,
                                       InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, child);
    Done(display);
    // Then pushes it up again, as a client that wants to be seen would.
    Pause(1000);
    XRaiseWindow(display, child);
    XSync(display, False);
    Say("raised");
    Linger(seconds);
    return 0;
}

void SendKey(Display* display, Window window, KeySym keysym) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, keysym);
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event{};
        event.xkey = key;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(display, False);
    Pause(100);  // time for the saver to act on each key, as after a real one
}

int SendKeys(Display* display, Window window, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        const char name[2] = {*c, '\0'};
        SendKey(display, window, XStringToKeysym(name));
    }
    SendKey(display, window, XK_Return);
    return Done(display);
}

Window SmallChild(Display* display, Window parent, int index) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window child = XCreateWindow(display, parent, (index * 37) % 700, (index * 53) % 500, 8,
                                       8, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, child);
    return child;
}

// Each pass moves every child by a pixel and waits for the server, so the
// stream of moves lasts as long as the server keeps up with it.
int Swarm(Display* display, Window window, int count, int seconds) {
    std::vector<Window> children;
    for (int i = 0; i < count; ++i) children.push_back(SmallChild(display, window, i));
    Done(display);
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int pass = 0;; ++pass) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= seconds) break;
        for (int i = 0; i < count; ++i) {
            XMoveWindow(display, children[i], (i * 37 + pass) % 700, (i * 53 + pass) % 500);
        }
        XSync(display, False);
    }
    return 0;
}

std::string ClassOf(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return "";
    std::string name = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return name;
}

// A mapped child of the root of that class, other than gone.
Window FindMapped(Display* display, const std::string& windowClass, Window gone) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (children[i] != gone && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && ClassOf(display, children[i]) == windowClass) {
            found = children[i];
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

int DestroyEach(Display* display, Window window, int count) {
    const std::string windowClass = ClassOf(display, window);
    for (int i = 0; i < count; ++i) {
        XDestroyWindow(display, window);
        XSync(display, False);
        const Window gone = window;
        window = 0;
        for (int wait = 0; wait < 1000 && window == 0; ++wait) {
            window = FindMapped(display, windowClass, gone);
            if (window == 0) Pause(10);
        }
        if (window == 0) return 1;
    }
    return Done(display);
}

// The killed client's windows are gone once the kill is through: a saver
// window found then is a new one, or one that was never the killed client's.
int KillClient(Display* display, Window window) {
    timespec start{}, now{};
    XKillClient(display, window);
    XSync(display, False);
    clock_gettime(CLOCK_MONOTONIC, &start);
    Say("killed");
    for (int wait = 0; wait < 10000; ++wait) {
        if (FindMapped(display, "WindowsScreenSaverClass", 0) != 0) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            std::printf("covered again after %ld ms\n", ms);
            return Done(display);
        }
        Pause(1);
    }
    Say("not covered");
    return 1;
}

bool Named(Display* display, Window window, const char* name) {
    char* text = nullptr;
    const bool same = XFetchName(display, window, &text) && text != nullptr && std::strcmp(text, name) == 0;
    if (text != nullptr) XFree(text);
    return same;
}

int WatchMap(Display* display, Window window, const char* name, int seconds) {
    XSelectInput(display, window, SubstructureNotifyMask);
    XSync(display, False);
    Say("watching");
    std::set<Window> small;
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.width <= 16 &&
                event.xcreatewindow.height <= 16) {
                small.insert(event.xcreatewindow.window);
            } else if (event.type == MapNotify && small.count(event.xmap.window) == 0 &&
                       Named(display, event.xmap.window, name)) {
                Say("mapped");
                return 0;
            }
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= seconds) return 1;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 100);
    }
}

Window WindowArgument(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

// A grab won is given back at once and counted: the lock let go.
int Watch(Display* display, int seconds) {
    const Window root = DefaultRootWindow(display);
    constexpr unsigned long kGreen = 0x00FF00;
    constexpr int kSide = 64;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kGreen;
    const Window bright = XCreateWindow(display, root, 0, 0, kSide, kSide, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XLowerWindow(display, bright);  // mapped at the bottom, never above the saver
    XMapWindow(display, bright);
    XSync(display, False);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int grabs = 0, green = 0, looks = 0;
    for (long tick = 0;; ++tick) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= seconds) break;
        if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            ++grabs;
            XUngrabKeyboard(display, CurrentTime);
        }
        if (XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime) == GrabSuccess) {
            ++grabs;
            XUngrabPointer(display, CurrentTime);
        }
        if (tick % 20 == 0) {
            XImage* image = XGetImage(display, root, 0, 0, kSide, kSide, AllPlanes, ZPixmap);
            if (image != nullptr) {
                bool seen = false;
                for (int y = 0; y < kSide && !seen; ++y) {
                    for (int x = 0; x < kSide && !seen; ++x) seen = (XGetPixel(image, x, y) & 0xFFFFFF) == kGreen;
                }
                XDestroyImage(image);
                ++looks;
                if (seen) ++green;
            }
        }
        XSync(display, False);
        Pause(1);
    }
    XDestroyWindow(display, bright);
    XSync(display, False);
    std::printf("grabs %d green %d looks %d\n", grabs, green, looks);
    std::fflush(stdout);
    return 0;
}

int Usage() {
    std::fputs("usage: attacker unmap-grab ID SECONDS | unmap ID | destroy ID | reparent ID SECONDS | "
               "reparent-root ID | resize ID | shape ID | child ID SECONDS | watch ID SECONDS | send-keys ID TEXT | "
               "swarm ID COUNT SECONDS | destroy-each ID COUNT | kill-client ID | "
               "watch-map ID NAME SECONDS\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const Window window = WindowArgument(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("attacker: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    int status = 2;
    if (!Exists(display, window)) {
        status = 1;
    } else if (command == "unmap-grab" && argc == 4) {
        status = UnmapGrab(display, window, std::atoi(argv[3]));
    } else if (command == "unmap" && argc == 3) {
        status = Unmap(display, window);
    } else if (command == "destroy" && argc == 3) {
        status = Destroy(display, window);
    } else if (command == "reparent" && argc == 4) {
        status = Reparent(display, window, std::atoi(argv[3]));
    } else if (command == "reparent-root" && argc == 3) {
        status = ReparentToRoot(display, window);
    } else if (command == "resize" && argc == 3) {
        status = Resize(display, window);
    } else if (command == "shape" && argc == 3) {
        status = Shape(display, window);
    } else if (command == "child" && argc == 4) {
        status = Child(display, window, std::atoi(argv[3]));
    } else if (command == "watch" && argc == 4) {
        status = Watch(display, std::atoi(argv[3]));
    } else if (command == "send-keys" && argc == 4) {
        status = SendKeys(display, window, argv[3]);
    } else if (command == "swarm" && argc == 5) {
        status = Swarm(display, window, std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (command == "destroy-each" && argc == 4) {
        status = DestroyEach(display, window, std::atoi(argv[3]));
    } else if (command == "kill-client" && argc == 3) {
        status = KillClient(display, window);
    } else if (command == "watch-map" && argc == 5) {
        status = WatchMap(display, window, argv[3], std::atoi(argv[4]));
    } else {
        status = Usage();
    }
    XCloseDisplay(display);
    return status;
}
