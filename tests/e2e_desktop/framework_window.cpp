// Stands in for a screen-saver framework in the end-to-end tests: paints the
// root blue, opens a red window for a saver to draw into, prints its id once
// it is on the screen, and then reports the input that reaches that window,
// one word a line (key, button, motion), as a framework watching for the end
// of its saver would see it. Ending the process destroys the window.
//
//   framework_window X Y WIDTH HEIGHT
//
// Blue and red are neither black nor white: any part of the screen that a
// saver paints outside the window, or leaves unpainted inside it, shows up.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned long kRootBlue = 0x3366CC;
constexpr unsigned long kWindowRed = 0xCC3333;

int Usage() {
    std::fputs("usage: framework_window X Y WIDTH HEIGHT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Usage();
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0) return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("framework_window: cannot open the display\n", stderr);
        return 2;
    }
    // The test's screens are TrueColor with 8 bits a channel: 0xRRGGBB is the pixel.
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, kRootBlue);
    XClearWindow(display, root);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = kWindowRed;
    attributes.event_mask =
        KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
    const Window window = XCreateWindow(
        display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "framework window");
    XMapWindow(display, window);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        const char* word = nullptr;
        switch (event.type) {
        case MapNotify:
            std::printf("0x%lx\n", window);
            break;
        case KeyPress:
            word = "key";
            break;
        case ButtonPress:
            word = "button";
            break;
        case MotionNotify:
            word = "motion";
            break;
        default:
            break;
        }
        if (word != nullptr) std::printf("%s\n", word);
        std::fflush(stdout);
    }
}
