#include "platform/x11_hold/x11_defence_xlib.h"

#include <X11/extensions/shape.h>
#include <time.h>

#include <algorithm>

#include "platform/x11_hold/x11_quiet_questions.h"

namespace x11 {
namespace {

constexpr long kGrabRetryNs = 50L * 1000 * 1000;
// Pointer events over the dialogs go to them; all others to the saver.
constexpr unsigned int kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

unsigned Extent(int length) { return static_cast<unsigned>(std::max(1, length)); }

}  // namespace

XlibDefenceRequests::XlibDefenceRequests(Display* display, Window root) : display_(display), root_(root) {
    int errorBase = 0;
    if (!XShapeQueryExtension(display_, &shapeEventBase_, &errorBase)) shapeEventBase_ = -1;
}

void XlibDefenceRequests::WatchShape(Window saver) {
    if (shapeEventBase_ >= 0) XShapeSelectInput(display_, saver, ShapeNotifyMask);
}

std::uint32_t XlibDefenceRequests::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

bool XlibDefenceRequests::GrabKeyboard(Window saver) {
    return XGrabKeyboard(display_, saver, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

bool XlibDefenceRequests::GrabPointer(Window saver) {
    return XGrabPointer(display_, saver, True, kPointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) == GrabSuccess;
}

GrabAnswers XlibDefenceRequests::CoreGrabsTogether(Window saver) {
    return GrabKeyboardAndPointer(display_, saver, kPointerEvents);
}

void XlibDefenceRequests::UngrabKeyboard() { XUngrabKeyboard(display_, CurrentTime); }

void XlibDefenceRequests::UngrabPointer() { XUngrabPointer(display_, CurrentTime); }

void XlibDefenceRequests::PauseBeforeRetry() {
    timespec pause{0, kGrabRetryNs};
    nanosleep(&pause, nullptr);
}

WindowBox XlibDefenceRequests::SaverPlace() {
    const int screen = DefaultScreen(display_);
    return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

void XlibDefenceRequests::RestoreSaver(Window saver) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    attributes.border_pixel = attributes.background_pixel;
    XChangeWindowAttributes(display_, saver, CWOverrideRedirect | CWBackPixel | CWBorderPixel, &attributes);
    XSetWindowBorderWidth(display_, saver, 0);
    const WindowBox place = SaverPlace();
    XMoveResizeWindow(display_, saver, place.x, place.y, Extent(place.width), Extent(place.height));
    if (shapeEventBase_ >= 0) {
        for (int kind : {ShapeBounding, ShapeClip, ShapeInput}) {
            XShapeCombineMask(display_, saver, kind, 0, 0, None, ShapeSet);
        }
    }
    XMapRaised(display_, saver);
    Raise(saver);
}

void XlibDefenceRequests::Raise(Window saver) { XRaiseWindow(display_, saver); }

void XlibDefenceRequests::MapRaised(Window window) { XMapRaised(display_, window); }

void XlibDefenceRequests::Unmap(Window window) { XUnmapWindow(display_, window); }

void XlibDefenceRequests::PutBack(Window window) {
    const WindowBox place = SaverPlace();
    XReparentWindow(display_, window, root_, place.x, place.y);
}

bool XlibDefenceRequests::DestroyQueued(Window window) {
    struct Search {
        Window window;
        bool found;
    } search{window, false};
    auto look = [](Display*, XEvent* event, XPointer argument) -> Bool {
        auto* wanted = reinterpret_cast<Search*>(argument);
        if (event->type == DestroyNotify && event->xdestroywindow.window == wanted->window) {
            wanted->found = true;
        }
        return False;  // takes nothing off the queue
    };
    XEvent unused;
    XCheckIfEvent(display_, &unused, look, reinterpret_cast<XPointer>(&search));
    return search.found;
}

std::vector<Window> XlibDefenceRequests::StackOf(Window parent) {
    QuietQuestions quiet(display_);
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count)) return {};
    std::vector<Window> stack(children, children + count);
    if (children != nullptr) XFree(children);
    return stack;
}

std::vector<std::optional<ForeignWindow>> XlibDefenceRequests::Describe(const std::vector<Window>& windows) {
    QuietQuestions quiet(display_);
    std::vector<std::optional<ForeignWindow>> answers;
    for (Window window : windows) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes)) {
            answers.emplace_back();
            continue;
        }
        ForeignWindow described;
        described.box = {attributes.x, attributes.y,
                         std::max(1, attributes.width + 2 * attributes.border_width),
                         std::max(1, attributes.height + 2 * attributes.border_width)};
        described.mapped = attributes.map_state != IsUnmapped;
        described.drawn = attributes.c_class != InputOnly;
        answers.emplace_back(described);
    }
    return answers;
}

Window XlibDefenceRequests::CreateCover(Window parent, const WindowBox& box) {
    XSetWindowAttributes black{};
    black.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    // inside a window of a partner process (a lock's module) that redirects
    // its children, the cover still maps and moves itself
    black.override_redirect = True;
    const Window cover = XCreateWindow(display_, parent, box.x, box.y, Extent(box.width), Extent(box.height), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixel | CWOverrideRedirect, &black);
    if (cover != 0) XMapWindow(display_, cover);
    return cover;
}

void XlibDefenceRequests::MoveCover(Window cover, const WindowBox& box) {
    XMoveResizeWindow(display_, cover, box.x, box.y, Extent(box.width), Extent(box.height));
}

void XlibDefenceRequests::DestroyCover(Window cover) { XDestroyWindow(display_, cover); }

void XlibDefenceRequests::Restack(const std::vector<Window>& topDown) {
    if (topDown.empty()) return;
    std::vector<Window> order = topDown;
    XRaiseWindow(display_, order.front());
    XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
}

void XlibDefenceRequests::Lower(Window window) { XLowerWindow(display_, window); }

}  // namespace x11
