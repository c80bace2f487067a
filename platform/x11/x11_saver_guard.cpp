// The saver window's defence against other clients. Any X client may unmap,
// move, resize, shape, reparent or destroy any window, put windows inside
// it, and grab the input once the saver's grabs lapse. While the saver
// window is shown it undoes each of these at once, and asks for both grabs
// again on every tick for as long as it runs: a lock that let go would
// leave the screen open.
//
// The dialogs over the saver (the unlock prompt) show only while the saver
// holds both grabs, so nothing asks for the password while the keys may go
// to another client.
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_backend.h"

namespace x11 {
namespace {

// Grabs that are lost are asked for as often as the colony ticks, so they are
// back by the next frame. Those held are checked once a second, for a loss
// that no event tells of; each check is two round trips to the server.
constexpr std::uint32_t kRetakeIntervalMs = 80;
constexpr std::uint32_t kCheckIntervalMs = 1000;

// Other clients' windows may vanish between our question and its answer.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The window that a structure event tells about; for the window the event is
// reported on itself or one of its children.
Window SubjectOf(const XEvent& event) {
    switch (event.type) {
    case CreateNotify: return event.xcreatewindow.window;
    case DestroyNotify: return event.xdestroywindow.window;
    case UnmapNotify: return event.xunmap.window;
    case MapNotify: return event.xmap.window;
    case MapRequest: return event.xmaprequest.window;
    case ReparentNotify: return event.xreparent.window;
    case ConfigureNotify: return event.xconfigure.window;
    case ConfigureRequest: return event.xconfigurerequest.window;
    case GravityNotify: return event.xgravity.window;
    case CirculateNotify: return event.xcirculate.window;
    case CirculateRequest: return event.xcirculaterequest.window;
    default: return event.xany.window;
    }
}

}  // namespace

bool X11Backend::GuardsSaver() const {
    auto saver = windows_.find(saver_);
    return saver != windows_.end() && saver->second.wantShown && saver->second.parent == root_;
}

// The saver and its dialogs hear of every change inside them, and no other
// client may map or move a window there.
bool X11Backend::WatchesChildren(Window window) {
    const WindowState* state = Find(window);
    return state != nullptr && (window == saver_ || state->parent == saver_);
}

// A module process holds nothing itself: its holder tells.
bool X11Backend::HoldsInput() const { return HeldSaver() ? heldGrabs_ : keyboardGrabbed_ && pointerGrabbed_; }

void X11Backend::OpenShapeExtension() {
    int errorBase = 0;
    if (!XShapeQueryExtension(display_, &shapeEventBase_, &errorBase)) shapeEventBase_ = -1;
}

void X11Backend::WatchSaverShape(Window saver) {
    if (shapeEventBase_ >= 0) XShapeSelectInput(display_, saver, ShapeNotifyMask);
}

// From Wait, before it sleeps: asking for a grab that the saver holds
// changes nothing, and one that it lost comes back as soon as no other
// client holds it.
void X11Backend::GuardSaver() {
    if (!GuardsSaver() || HeldSaver() || static_cast<int>(Now() - lastGuard_) < GuardInterval()) return;
    lastGuard_ = Now();
    RetakeInput();
}

int X11Backend::GuardInterval() const {
    return static_cast<int>(HoldsInput() ? kCheckIntervalMs : kRetakeIntervalMs);
}

int X11Backend::GuardedTimeout(int timeout) {
    if (!GuardsSaver() || HeldSaver()) return timeout;
    const int left = std::max(0, GuardInterval() - static_cast<int>(Now() - lastGuard_));
    return timeout < 0 ? left : std::min(timeout, left);
}

// One request for each grab, without waiting: the next tick asks again.
void X11Backend::RetakeInput() {
    const bool held = HoldsInput();
    keyboardGrabbed_ = XGrabKeyboard(display_, saver_, False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime) == GrabSuccess;
    const bool pointerWasGrabbed = pointerGrabbed_;
    pointerGrabbed_ = XGrabPointer(display_, saver_, True,
                                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime) == GrabSuccess;
    if (pointerGrabbed_ && !pointerWasGrabbed) pointer_ = QueryPointer();
    if (HoldsInput() != held) ShowDialogsOverSaver(HoldsInput());
}

void X11Backend::LoseInput() {
    const bool held = HoldsInput();
    keyboardGrabbed_ = pointerGrabbed_ = false;
    lastGuard_ = Now() - kCheckIntervalMs;  // asked for again at once
    if (held) ShowDialogsOverSaver(false);
}

bool X11Backend::MayShow(const WindowState& state) const {
    return state.parent != saver_ || saver_ == 0 || HoldsInput();
}

void X11Backend::ShowDialogsOverSaver(bool shown) {
    for (const auto& [id, state] : windows_) {
        if (state.parent != saver_ || saver_ == 0 || !state.wantShown) continue;
        if (shown) {
            XMapRaised(display_, id);
        } else {
            XUnmapWindow(display_, id);
        }
    }
    if (shown) CoverForeignChildren();
}

// Where the saver belongs, in the root's pixels: all of the screen.
platform::Rect X11Backend::SaverPlace() const { return logical_.map.RootOf(logical_.desktop); }

// The saver as it was made: override-redirect, black, borderless, unshaped,
// over the whole screen, mapped and on top.
void X11Backend::RestoreSaverWindow() {
    const WindowState* saver = Find(saver_);
    if (saver == nullptr || !saver->wantShown || HeldSaver()) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = PixelOf(0x000000);
    attributes.border_pixel = attributes.background_pixel;
    XChangeWindowAttributes(display_, saver_, CWOverrideRedirect | CWBackPixel | CWBorderPixel,
                            &attributes);
    XSetWindowBorderWidth(display_, saver_, 0);
    const platform::Rect place = SaverPlace();
    XMoveResizeWindow(display_, saver_, place.left, place.top, static_cast<unsigned>(place.Width()),
                      static_cast<unsigned>(place.Height()));
    if (shapeEventBase_ >= 0) {
        for (int kind : {ShapeBounding, ShapeClip, ShapeInput}) {
            XShapeCombineMask(display_, saver_, kind, 0, 0, None, ShapeSet);
        }
    }
    XMapRaised(display_, saver_);
    KeepSaverOnTop();
}

// True when the event stream already holds the window's destruction.
bool X11Backend::DestroyQueued(Window window) {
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

// Unmapped, or moved into another window: the grabs went with it. One that
// is being destroyed is left to the destruction.
void X11Backend::TakeSaverBack() {
    if (!GuardsSaver() || HeldSaver() || DestroyQueued(saver_)) return;
    LoseInput();
    RestoreSaverWindow();
    RetakeInput();
}

// Events about the saver and the dialogs over it; true when the event was
// one of them and needs nothing more.
bool X11Backend::DefendAgainst(const XEvent& event) {
    if (!GuardsSaver()) return false;
    if (shapeEventBase_ >= 0 && event.type == shapeEventBase_ + ShapeNotify) {
        const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
        if (shape.window == saver_ && shape.shaped) RestoreSaverWindow();
        return true;
    }
    const Window reported = event.xany.window;
    const Window subject = SubjectOf(event);
    if (subject != reported && WatchesChildren(reported)) {
        // About a window inside the saver or a dialog over it, ours or
        // another client's; the requests of others to map or move windows
        // there are refused.
        coverCheckDue_ = true;
        return true;
    }
    WindowState* state = reported == subject ? Find(subject) : nullptr;
    if (state == nullptr || (subject != saver_ && state->parent != saver_)) return false;
    switch (event.type) {
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        const platform::Rect place = SaverPlace();
        if (subject == saver_ &&
            (configure.x != place.left || configure.y != place.top || configure.width != place.Width() ||
             configure.height != place.Height() || configure.border_width != 0)) {
            RestoreSaverWindow();
        }
        return subject == saver_;
    }
    case ReparentNotify:
        BringBack(subject, event.xreparent.parent);
        return true;
    case FocusOut:
        // The keyboard grab ended without our asking (a keymap's ungrab key).
        if (subject == saver_ && event.xfocus.mode == NotifyUngrab && !HeldSaver()) LoseInput();
        return false;
    case UnmapNotify:
        // A dialog that is not on the screen must not take the typing either.
        if (subject != saver_ && state->wantShown && MayShow(*state)) XMapRaised(display_, subject);
        return false;
    default:
        return false;
    }
}

// A window of ours moved into another client's window goes back where it
// belongs: the saver to the root, a dialog into the saver.
void X11Backend::BringBack(Window window, Window newParent) {
    WindowState* state = Find(window);
    if (state == nullptr || newParent == state->parent) return;
    int x = 0, y = 0;
    if (Find(state->parent) != nullptr) {
        const platform::Rect placed = NativeRectOf(*state);
        x = placed.left;
        y = placed.top;
    }
    XReparentWindow(display_, window, state->parent, x, y);
    if (window == saver_) {
        TakeSaverBack();
    } else if (state->wantShown && MayShow(*state)) {
        XMapRaised(display_, window);
    }
}

// Another client's window inside the saver, or inside a dialog over it,
// gets a black window of ours over it, the size of its outer rectangle,
// below our own dialogs. Asked again after every change among the children
// of these windows; it changes nothing once all is in place, so its own
// requests end the round.
void X11Backend::CoverForeignChildren() {
    coverCheckDue_ = false;
    if (!GuardsSaver() || HeldSaver()) return;
    std::vector<Window> parents{saver_};
    for (const auto& [id, state] : windows_) {
        if (state.parent == saver_) parents.push_back(id);
    }
    XSync(display_, False);  // errors of earlier requests still reach ReportError
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    std::map<Window, Cover> kept;
    for (Window parent : parents) CoverForeignChildrenOf(parent, &kept);
    for (const auto& [child, cover] : covers_) {
        if (kept.count(child) == 0) XDestroyWindow(display_, cover.window);
    }
    covers_ = kept;
    XSync(display_, False);
    XSetErrorHandler(previous);
}

void X11Backend::CoverForeignChildrenOf(Window parent, std::map<Window, Cover>* kept) {
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count)) return;
    const std::vector<Window> stack(children, children + count);  // bottom to top
    if (children != nullptr) XFree(children);
    auto inStack = [&stack](Window window) {
        return std::find(stack.begin(), stack.end(), window) != stack.end();
    };
    auto isCover = [this](Window window) {
        return std::any_of(covers_.begin(), covers_.end(),
                           [window](const auto& entry) { return entry.second.window == window; });
    };

    std::vector<Window> covers;
    for (Window child : stack) {
        if (IsOurs(child) || isCover(child)) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, child, &attributes) ||
            attributes.c_class == InputOnly || attributes.map_state == IsUnmapped) {
            continue;
        }
        Cover cover;
        cover.x = attributes.x;
        cover.y = attributes.y;
        cover.width = std::max(1, attributes.width + 2 * attributes.border_width);
        cover.height = std::max(1, attributes.height + 2 * attributes.border_width);
        auto existing = covers_.find(child);
        if (existing != covers_.end() && inStack(existing->second.window)) {
            cover.window = existing->second.window;
            if (existing->second.x != cover.x || existing->second.y != cover.y ||
                existing->second.width != cover.width || existing->second.height != cover.height) {
                XMoveResizeWindow(display_, cover.window, cover.x, cover.y,
                                  static_cast<unsigned>(cover.width), static_cast<unsigned>(cover.height));
            }
        } else {
            XSetWindowAttributes black{};
            black.background_pixel = PixelOf(0x000000);
            cover.window = XCreateWindow(display_, parent, cover.x, cover.y,
                                         static_cast<unsigned>(cover.width),
                                         static_cast<unsigned>(cover.height), 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWBackPixel, &black);
            XMapWindow(display_, cover.window);
        }
        (*kept)[child] = cover;
        covers.push_back(cover.window);
    }
    if (!covers.empty()) StackCoversBelowDialogs(parent, stack, covers);
}

// Top down: our dialogs (the saver's children, and the module's in a
// holder), the covers, then everything else. Restacked only when that order
// is broken.
void X11Backend::StackCoversBelowDialogs(Window /*parent*/, const std::vector<Window>& stack,
                                         const std::vector<Window>& covers) {
    std::vector<Window> order;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (IsOurs(*it)) order.push_back(*it);
    }
    const std::size_t dialogs = order.size();
    order.insert(order.end(), covers.begin(), covers.end());
    bool inOrder = stack.size() >= order.size();
    for (std::size_t i = 0; inOrder && i < order.size(); ++i) {
        const Window atPlace = stack[stack.size() - 1 - i];
        const bool isCover = std::find(covers.begin(), covers.end(), atPlace) != covers.end();
        inOrder = i < dialogs ? IsOurs(atPlace) : isCover;
    }
    if (inOrder) return;
    XRaiseWindow(display_, order.front());
    XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
}

bool X11Backend::IsOurs(Window window) {
    return Find(window) != nullptr || (trustedChild_ && trustedChild_(window));
}

void X11Backend::TrustSaverChildren(std::function<bool(Window)> trusted) { trustedChild_ = std::move(trusted); }

void X11Backend::ForgetCovers() { covers_.clear(); }

}  // namespace x11
