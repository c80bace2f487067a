#include "holder/grab_notice.h"

#include <cstring>

namespace {

constexpr const char* kLines[] = {
    "Another program holds the keyboard or the mouse.",
    "This screen is locked, but do not type your password:",
    "it would go to that program.",
};
// A larger face where the server has one; "fixed" every server has.
constexpr const char* kFonts[] = {
    "-misc-fixed-bold-r-normal--18-*-*-*-*-*-iso8859-1",
    "-*-*-bold-r-normal--18-*-*-*-*-*-iso8859-1",
    "fixed",
};
constexpr int kLineCount = static_cast<int>(sizeof kLines / sizeof kLines[0]);

unsigned long DarkRed(Display* display) {
    XColor colour{};
    colour.red = 0x8000;
    const int screen = DefaultScreen(display);
    if (XAllocColor(display, DefaultColormap(display, screen), &colour)) return colour.pixel;
    return WhitePixel(display, screen);
}

}  // namespace

void GrabNotice::Make(Display* display, Window saver) {
    display_ = display;
    shown_ = false;
    const int screen = DefaultScreen(display);
    width_ = DisplayWidth(display, screen) * 3 / 4;
    height_ = 120;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = DarkRed(display);
    attributes.border_pixel = WhitePixel(display, screen);
    attributes.event_mask = ExposureMask | SubstructureNotifyMask;
    window_ = XCreateWindow(display, saver, (DisplayWidth(display, screen) - width_) / 2,
                            (DisplayHeight(display, screen) - height_) / 2, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 2, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
}

void GrabNotice::Show(bool shown) {
    if (window_ == 0 || shown == shown_) return;
    shown_ = shown;
    if (shown) {
        XMapRaised(display_, window_);
    } else {
        XUnmapWindow(display_, window_);
    }
    XFlush(display_);
}

void GrabNotice::Draw() {
    if (window_ == 0 || !shown_) return;
    XFontStruct* font = nullptr;
    for (const char* name : kFonts) {
        if ((font = XLoadQueryFont(display_, name)) != nullptr) break;
    }
    const int screen = DefaultScreen(display_);
    XGCValues values{};
    values.foreground = WhitePixel(display_, screen);
    unsigned long mask = GCForeground;
    if (font != nullptr) {
        values.font = font->fid;
        mask |= GCFont;
    }
    GC gc = XCreateGC(display_, window_, mask, &values);
    const int lineHeight = font != nullptr ? font->ascent + font->descent + 6 : 20;
    const int ascent = font != nullptr ? font->ascent : 12;
    int y = (height_ - kLineCount * lineHeight) / 2 + ascent;
    for (const char* line : kLines) {
        const int length = static_cast<int>(std::strlen(line));
        const int width = font != nullptr ? XTextWidth(font, line, length) : length * 8;
        XDrawString(display_, window_, gc, (width_ - width) / 2, y, line, length);
        y += lineHeight;
    }
    XFreeGC(display_, gc);
    if (font != nullptr) XFreeFont(display_, font);
    XFlush(display_);
}
