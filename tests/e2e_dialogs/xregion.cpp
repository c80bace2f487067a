// Counts what the screen shows where a window is: "white black other" pixel
// counts of the root's image inside the window's rectangle. A dialog that is
// really on top shows its grey face there; one hidden behind the saver shows
// only black and white.
//
//   xregion ID
//
// Exit status 0 on success, 1 when the window is gone, 2 on a usage or
// connection error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

int CountRegion(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    Window root = DefaultRootWindow(display);
    int left = 0, top = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child)) return 1;
    int screenWidth = DisplayWidth(display, DefaultScreen(display));
    int screenHeight = DisplayHeight(display, DefaultScreen(display));
    int right = std::min(left + attributes.width, screenWidth);
    int bottom = std::min(top + attributes.height, screenHeight);
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (right <= left || bottom <= top) {
        std::printf("0 0 0\n");
        return 0;
    }
    XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return 2;
    unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
    long whiteCount = 0, blackCount = 0, otherCount = 0;
    for (int y = 0; y < bottom - top; ++y) {
        for (int x = 0; x < right - left; ++x) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: xregion WINDOW_ID\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("xregion: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    int status = CountRegion(display, static_cast<Window>(std::strtoul(argv[1], nullptr, 0)));
    XCloseDisplay(display);
    return status;
}
