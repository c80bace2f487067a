// A small X client for the end-to-end tests: finds windows by class or name,
// reports their geometry and stacking, counts the screen's pixels by colour,
// and can hold the keyboard and pointer grabs as a rival client would.
//
//   xprobe find-class CLASS   ids of the windows whose WM_CLASS names CLASS
//   xprobe find-name NAME     ids of the windows whose WM_NAME is NAME
//   xprobe geometry ID        "x y width height override_redirect viewable"
//   xprobe top                id of the topmost viewable child of the root
//   xprobe screen             "width height" of the default screen
//   xprobe pixels             "white black other" counts of the root's image
//   xprobe region ID          the same counts inside the window's rectangle:
//                             a dialog really on top shows its grey face there,
//                             one hidden behind the saver only black and white
//   xprobe white-box          "left top right bottom" around the white pixels
//   xprobe blocks N           how many N x N squares of the screen's grid (from
//                             its top left) hold more than one colour: 0 on a
//                             screen drawn N times as large, pixel for pixel
//   xprobe colour RRGGBB [ID] the count of the root's pixels of that colour,
//                             or of those inside the window's rectangle: the
//                             active caption's blue on a dialog that is active
//   xprobe image ID           the window's own image: "width height", then one
//                             line a row, '#' white, '.' black, '?' any other
//   xprobe grab               grab keyboard and pointer, print "grabbed", sleep
//   xprobe grab-held          exit 0 when another client holds both grabs
//   xprobe can-grab           exit 0 when this client gets both grabs (and
//                             gives them back): no other client holds them
//   xprobe digest ID          a hash of the pixels inside the window's
//                             rectangle, which changes when anything there moves
//   xprobe server-saver       "on" or "off": the X server's own screen saver
//   xprobe selection-owner NAME  id of the window that owns selection NAME, 0x0
//                             when none does
//   xprobe hold-selection NAME PROPERTY VALUE  own selection NAME with a
//                             window whose PROPERTY holds the text VALUE, print
//                             "held", sleep
//
// Exit status 0 on success, 1 when nothing was found or the window is gone,
// 2 on a usage or connection error.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<Window> AllWindows(Display* display, Window parent) {
    std::vector<Window> found;
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        found.push_back(children[i]);
        std::vector<Window> below = AllWindows(display, children[i]);
        found.insert(found.end(), below.begin(), below.end());
    }
    if (children) XFree(children);
    return found;
}

bool HasClass(Display* display, Window window, const char* name) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    bool match = (hint.res_class && std::strcmp(hint.res_class, name) == 0) ||
                 (hint.res_name && std::strcmp(hint.res_name, name) == 0);
    if (hint.res_class) XFree(hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    return match;
}

bool HasName(Display* display, Window window, const char* name) {
    char* windowName = nullptr;
    if (!XFetchName(display, window, &windowName) || !windowName) return false;
    bool match = std::strcmp(windowName, name) == 0;
    XFree(windowName);
    return match;
}

int PrintMatching(Display* display, bool (*matches)(Display*, Window, const char*),
                  const char* name) {
    int count = 0;
    for (Window window : AllWindows(display, DefaultRootWindow(display))) {
        if (matches(display, window, name)) {
            std::printf("0x%lx\n", window);
            ++count;
        }
    }
    return count > 0 ? 0 : 1;
}

int Geometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                          &child);
    std::printf("%d %d %d %d %d %d\n", rootX, rootY, attributes.width, attributes.height,
                attributes.override_redirect ? 1 : 0,
                attributes.map_state == IsViewable ? 1 : 0);
    return 0;
}

int Top(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 1;
    }
    int status = 1;
    for (unsigned int i = count; i-- > 0;) {  // bottom to top order: walk from the top
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            std::printf("0x%lx\n", children[i]);
            status = 0;
            break;
        }
    }
    if (children) XFree(children);
    return status;
}

// Prints the white, black and other pixel counts of the root's image in a
// rectangle of the screen.
int CountPixels(Display* display, int left, int top, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return 2;
    unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
    long whiteCount = 0, blackCount = 0, otherCount = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y) & white;
            if (pixel == white) {
                ++whiteCount;
            } else if (pixel == 0) {
                ++blackCount;
            } else {
                ++otherCount;
            }
        }
    }
    XDestroyImage(image);
    std::printf("%ld %ld %ld\n", whiteCount, blackCount, otherCount);
    return 0;
}

// The smallest rectangle around the white pixels of the screen (right and
// bottom exclusive); exit status 1 when there are none.
int WhiteBox(Display* display) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return 2;
    const unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((XGetPixel(image, x, y) & white) != white) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    XDestroyImage(image);
    if (right == 0) return 1;
    std::printf("%d %d %d %d\n", left, top, right, bottom);
    return 0;
}

int MixedBlocks(Display* display, int size) {
    if (size < 1) return 2;
    const int width = DisplayWidth(display, DefaultScreen(display)) / size * size;
    const int height = DisplayHeight(display, DefaultScreen(display)) / size * size;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return 2;
    long mixed = 0;
    for (int top = 0; top < height; top += size) {
        for (int left = 0; left < width; left += size) {
            const unsigned long first = XGetPixel(image, left, top);
            bool same = true;
            for (int y = top; y < top + size && same; ++y) {
                for (int x = left; x < left + size && same; ++x) same = XGetPixel(image, x, y) == first;
            }
            if (!same) ++mixed;
        }
    }
    XDestroyImage(image);
    std::printf("%ld\n", mixed);
    return 0;
}

struct ScreenArea {
    int left = 0, top = 0, width = 0, height = 0;
};

// Prints how many of the pixels in an area of the screen have the colour
// 0xRRGGBB.
int CountColour(Display* display, unsigned long rgb, const ScreenArea& area) {
    if (area.width == 0 || area.height == 0) {
        std::printf("0\n");
        return 0;
    }
    const int width = area.width, height = area.height;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 2;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        const int shift = __builtin_ctzl(mask);
        return ((pixel & mask) >> shift) * 255 / (mask >> shift);
    };
    long count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned long value = channel(pixel, image->red_mask) << 16 |
                                        channel(pixel, image->green_mask) << 8 |
                                        channel(pixel, image->blue_mask);
            if (value == rgb) ++count;
        }
    }
    XDestroyImage(image);
    std::printf("%ld\n", count);
    return 0;
}

int Pixels(Display* display) {
    return CountPixels(display, 0, 0, DisplayWidth(display, DefaultScreen(display)),
                       DisplayHeight(display, DefaultScreen(display)));
}

// The part of the window's rectangle that lies on the screen; false when the
// window is gone.
bool OnScreenArea(Display* display, Window window, ScreenArea* area) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    int left = 0, top = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top,
                               &child)) {
        return false;
    }
    int right = std::min(left + attributes.width, DisplayWidth(display, DefaultScreen(display)));
    int bottom = std::min(top + attributes.height, DisplayHeight(display, DefaultScreen(display)));
    area->left = std::max(left, 0);
    area->top = std::max(top, 0);
    area->width = std::max(0, right - area->left);
    area->height = std::max(0, bottom - area->top);
    return true;
}

Window WindowArgument(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

// The colour's count on the whole screen, or inside the window when one is
// given.
int CountColourIn(Display* display, const char* rgb, const char* window) {
    ScreenArea area{0, 0, DisplayWidth(display, DefaultScreen(display)),
                    DisplayHeight(display, DefaultScreen(display))};
    if (window && !OnScreenArea(display, WindowArgument(window), &area)) return 1;
    return CountColour(display, std::strtoul(rgb, nullptr, 16), area);
}

int WindowPixels(Display* display, Window window) {
    ScreenArea area;
    if (!OnScreenArea(display, window, &area)) return 1;
    if (area.width == 0 || area.height == 0) {
        std::printf("0 0 0\n");
        return 0;
    }
    return CountPixels(display, area.left, area.top, area.width, area.height);
}

// FNV-1a over the pixels of the window's on-screen area, row by row.
int Digest(Display* display, Window window) {
    ScreenArea area;
    if (!OnScreenArea(display, window, &area) || area.width == 0 || area.height == 0) return 1;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                              AllPlanes, ZPixmap);
    if (!image) return 2;
    unsigned long long hash = 14695981039346656037ull;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            hash = (hash ^ XGetPixel(image, x, y)) * 1099511628211ull;
        }
    }
    XDestroyImage(image);
    std::printf("%016llx\n", hash);
    return 0;
}

int ServerSaver(Display* display) {
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) return 2;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return 2;
    int status = 2;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) {
        std::printf("%s\n", info->state == ScreenSaverOn ? "on" : "off");
        status = 0;
    }
    XFree(info);
    return status;
}

int PrintImage(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    const unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
    std::printf("%d %d\n", attributes.width, attributes.height);
    std::string row(static_cast<std::size_t>(attributes.width), '.');
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & white;
            row[static_cast<std::size_t>(x)] = pixel == white ? '#' : pixel == 0 ? '.' : '?';
        }
        std::printf("%s\n", row.c_str());
    }
    XDestroyImage(image);
    return 0;
}

int Grab(Display* display) {
    Window root = DefaultRootWindow(display);
    if (XGrabKeyboard(display, root, True, GrabModeAsync, GrabModeAsync, CurrentTime) !=
        GrabSuccess) {
        return 1;
    }
    if (XGrabPointer(display, root, True, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime) != GrabSuccess) {
        return 1;
    }
    XSync(display, False);
    std::printf("grabbed\n");
    std::fflush(stdout);
    for (;;) pause();
}

// Windows come and go while the probe walks the tree; a vanished one is
// simply not reported.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

struct GrabAnswers {
    int keyboard;
    int pointer;
};

// Asks for both grabs and gives back at once whatever it got.
GrabAnswers TryGrabs(Display* display) {
    Window root = DefaultRootWindow(display);
    GrabAnswers answers{};
    answers.keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (answers.keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    answers.pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None,
                                   None, CurrentTime);
    if (answers.pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return answers;
}

// Refused with AlreadyGrabbed: another client holds them.
int GrabHeld(Display* display) {
    GrabAnswers answers = TryGrabs(display);
    return answers.keyboard == AlreadyGrabbed && answers.pointer == AlreadyGrabbed ? 0 : 1;
}

int CanGrab(Display* display) {
    GrabAnswers answers = TryGrabs(display);
    return answers.keyboard == GrabSuccess && answers.pointer == GrabSuccess ? 0 : 1;
}

int SelectionOwner(Display* display, const char* name) {
    Window owner = XGetSelectionOwner(display, XInternAtom(display, name, False));
    std::printf("0x%lx\n", owner);
    return 0;
}

int HoldSelection(Display* display, const char* name, const char* property, const char* value) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), static_cast<int>(std::strlen(value)));
    Atom selection = XInternAtom(display, name, False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);  // and let every request for it go unanswered
    }
}

int Usage() {
    std::fputs("usage: xprobe find-class CLASS | find-name NAME | geometry ID | top | screen | "
               "pixels | colour RRGGBB [ID] | region ID | image ID | white-box | blocks N | grab | "
               "grab-held | can-grab | digest ID | server-saver | selection-owner NAME | "
               "hold-selection NAME PROPERTY VALUE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("xprobe: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    int status = 2;
    if (command == "find-class" && argc == 3) {
        status = PrintMatching(display, HasClass, argv[2]);
    } else if (command == "find-name" && argc == 3) {
        status = PrintMatching(display, HasName, argv[2]);
    } else if (command == "geometry" && argc == 3) {
        status = Geometry(display, WindowArgument(argv[2]));
    } else if (command == "top" && argc == 2) {
        status = Top(display);
    } else if (command == "screen" && argc == 2) {
        std::printf("%d %d\n", DisplayWidth(display, DefaultScreen(display)),
                    DisplayHeight(display, DefaultScreen(display)));
        status = 0;
    } else if (command == "colour" && (argc == 3 || argc == 4)) {
        status = CountColourIn(display, argv[2], argc == 4 ? argv[3] : nullptr);
    } else if (command == "pixels" && argc == 2) {
        status = Pixels(display);
    } else if (command == "region" && argc == 3) {
        status = WindowPixels(display, WindowArgument(argv[2]));
    } else if (command == "blocks" && argc == 3) {
        status = MixedBlocks(display, std::atoi(argv[2]));
    } else if (command == "white-box" && argc == 2) {
        status = WhiteBox(display);
    } else if (command == "image" && argc == 3) {
        status = PrintImage(display, WindowArgument(argv[2]));
    } else if (command == "grab" && argc == 2) {
        status = Grab(display);
    } else if (command == "grab-held" && argc == 2) {
        status = GrabHeld(display);
    } else if (command == "can-grab" && argc == 2) {
        status = CanGrab(display);
    } else if (command == "digest" && argc == 3) {
        status = Digest(display, WindowArgument(argv[2]));
    } else if (command == "server-saver" && argc == 2) {
        status = ServerSaver(display);
    } else if (command == "selection-owner" && argc == 3) {
        status = SelectionOwner(display, argv[2]);
    } else if (command == "hold-selection" && argc == 5) {
        status = HoldSelection(display, argv[2], argv[3], argv[4]);
    } else {
        status = Usage();
    }
    XCloseDisplay(display);
    return status;
}
