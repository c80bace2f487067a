// Where windows are: showing and moving them, their rectangles, the point
// under the mouse, and their place on the native windows of the backend.
#include <algorithm>

#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// Right and bottom lie outside: {0,0,10,10} holds (9,9) but not (10,10), so rectangles that touch
// do not share a point.
bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Without a common part the result has no extent but is not inverted: {0,0,10,10} and {20,0,30,10}
// give {20,0,20,10}.
Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// A child's bounds count from its parent's client corner. With that corner at (100,50),
// {5,5,15,15} becomes {105,55,115,65}. Top-level bounds are screen coordinates already.
Rect ScreenBounds(const Window& w) {
    if (!IsChildWindow(w)) return w.bounds;
    Window* parent = LookupWindow(w.parent);
    Point origin = parent != nullptr ? ClientOriginOnScreen(*parent) : Point{};
    return Rect{w.bounds.left + origin.x, w.bounds.top + origin.y, w.bounds.right + origin.x,
                w.bounds.bottom + origin.y};
}

Rect ClientOnScreen(const Window& w) {
    Point origin = ClientOriginOnScreen(w);
    Size size = ClientSize(w);
    return Rect{origin.x, origin.y, origin.x + size.width, origin.y + size.height};
}

// The public RECT gets 16-bit values, so coordinates outside -32768 to 32767 wrap.
RECT ToRECT(const Rect& r) {
    RECT out;
    out.left = static_cast<std::int16_t>(r.left);
    out.top = static_cast<std::int16_t>(r.top);
    out.right = static_cast<std::int16_t>(r.right);
    out.bottom = static_cast<std::int16_t>(r.bottom);
    return out;
}

void Show(Window& w) {
    w.style |= WS_VISIBLE;
    WindowLayoutChanged();
    if (w.native != 0) {
        w.needsFrame = w.frame.top > 0;
        CurrentBackend().ShowWindow(w.native, true);
    }
    InvalidateWindow(w.handle, nullptr, true);
}

void Hide(Window& w) {
    w.style &= ~WS_VISIBLE;
    WindowLayoutChanged();
    w.needsPaint = w.needsErase = w.needsFrame = false;
    if (w.native != 0) CurrentBackend().ShowWindow(w.native, false);
    if (IsChildWindow(w)) {
        Rect area = w.bounds;
        InvalidateWindow(w.parent, &area, true);
    }
}

}  // namespace

// Climbs the parents until a window that is no child. Null for an unknown handle, for the desktop,
// and when a parent in the chain is gone.
HWND TopLevelOf(HWND window) {
    Window* w = LookupWindow(window);
    while (w != nullptr && IsChildWindow(*w)) w = LookupWindow(w->parent);
    return w != nullptr && !w->desktop ? w->handle : nullptr;
}

NativeWindow NativeOf(HWND topLevel) {
    Window* w = LookupWindow(topLevel);
    return w != nullptr ? w->native : 0;
}

HWND WindowFromNative(NativeWindow native) {
    // Zero means no native window, and a window that lost its own holds it too, so it must not
    // match.
    if (native == 0) return nullptr;
    for (HWND h : TopLevelWindows())
        if (Window* w = LookupWindow(h); w != nullptr && w->native == native) return h;
    return nullptr;
}

bool DrawsOwnFrame(HWND topLevel) {
    Window* w = LookupWindow(topLevel);
    return w != nullptr && !IsChildWindow(*w) && w->frame.top > 0;
}

// In coordinates of the whole window, not of the client area or the screen. Empty when the window
// draws no frame.
Rect CaptionBarOf(HWND topLevel) {
    if (!DrawsOwnFrame(topLevel)) return {};
    int width = LookupWindow(topLevel)->bounds.Width();
    return Rect{kFrameWidth, kFrameWidth, width - kFrameWidth, kFrameWidth + kCaptionHeight};
}

Rect CaptionMenuBoxOf(HWND topLevel) {
    Rect bar = CaptionBarOf(topLevel);
    if (bar.Width() <= 0) return {};
    return Rect{bar.left, bar.top, bar.left + kMenuBoxSize, bar.top + kMenuBoxSize};
}

void FollowNativeSize(HWND topLevel, Size size) {
    Window* w = LookupWindow(topLevel);
    if (w == nullptr || IsChildWindow(*w) || w->destroying || size.width <= 0 || size.height <= 0) return;
    if (size.width == w->bounds.Width() && size.height == w->bounds.Height()) return;
    w->bounds.right = w->bounds.left + size.width;
    w->bounds.bottom = w->bounds.top + size.height;
    WindowLayoutChanged();
    InvalidateWindow(topLevel, nullptr, true);
    w->needsFrame = w->frame.top > 0 && IsShown(*w);
    Size client = ClientSize(*w);
    w->sizeSent = true;
    SendMessage(topLevel, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.width), static_cast<WORD>(client.height)));
}

bool InCaptionMenuBox(HWND topLevel, LPARAM clientPoint) {
    Rect box = CaptionMenuBoxOf(topLevel);
    if (box.Width() <= 0) return false;
    RECT outer;
    GetWindowRect(topLevel, &outer);
    POINT origin;
    ClientToScreen(topLevel, &origin);
    int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(clientPoint))) + origin.x - outer.left;
    int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(clientPoint))) + origin.y - outer.top;
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// Describes where drawing for the window lands: the native window of its top-level window, the
// client corner in it, and the clip. False only when there is no such surface; a hidden window
// gets true with an empty clip.
bool GetWindowSurface(HWND window, WindowSurface* surface) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w) || surface == nullptr) return false;
    Window* top = LookupWindow(TopLevelOf(window));
    if (top == nullptr) return false;
    surface->native = top->native;
    surface->clientOrigin = ClientOriginInNative(*w);
    Size size = ClientSize(*w);
    Rect clip{surface->clientOrigin.x, surface->clientOrigin.y, surface->clientOrigin.x + size.width,
              surface->clientOrigin.y + size.height};
    bool visible = true;
    // Starts with the window itself and climbs to the top level. Every client area on the way
    // narrows the clip, and one hidden ancestor hides the whole.
    for (Window* a = w; a != nullptr; a = IsChildWindow(*a) ? LookupWindow(a->parent) : nullptr) {
        if (!IsShown(*a)) visible = false;
        Point origin = ClientOriginInNative(*a);
        Size s = ClientSize(*a);
        clip = Intersect(clip, Rect{origin.x, origin.y, origin.x + s.width, origin.y + s.height});
    }
    // Between BeginPaint and EndPaint the clip shrinks further to the area being painted, which is
    // kept in client coordinates and shifted here.
    if (w->paintArea) {
        const Rect& a = *w->paintArea;
        clip = Intersect(clip, Rect{surface->clientOrigin.x + a.left, surface->clientOrigin.y + a.top,
                                    surface->clientOrigin.x + a.right, surface->clientOrigin.y + a.bottom});
    }
    if (!visible) clip = Rect{clip.left, clip.top, clip.left, clip.top};
    surface->clip = clip;
    return true;
}

// The front-most shown top-level window under a screen point.
HWND TopLevelAt(Point screen, NativeWindow hint) {
    // The hinted native window wins over the stacking order, provided it is ours, shown and really
    // holds the point.
    if (Window* w = LookupWindow(WindowFromNative(hint));
        w != nullptr && IsShown(*w) && Contains(w->bounds, screen))
        return w->handle;
    for (HWND h : TopLevelsFrontToBack())
        if (Window* w = LookupWindow(h); w != nullptr && IsShown(*w) && Contains(w->bounds, screen))
            return h;
    return nullptr;
}

// The deepest shown, enabled window under a screen point, starting at top.
HWND DeepestWindowAt(HWND top, Point screen) {
    Window* w = LookupWindow(top);
    while (w != nullptr) {
        Window* hit = nullptr;
        // A point on the frame, outside the client area, belongs to the window itself and not to a
        // child.
        if (Contains(ClientOnScreen(*w), screen)) {
            // Backwards, because later children lie over earlier ones. A hidden or disabled child
            // is passed over, so the point falls to a sibling beneath it or to the parent.
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
                Window* c = LookupWindow(*it);
                if (c != nullptr && IsShown(*c) && !IsDisabled(*c) && Contains(ScreenBounds(*c), screen)) {
                    hit = c;
                    break;
                }
            }
        }
        if (hit == nullptr) return w->handle;
        w = hit;
    }
    return nullptr;
}

namespace {

// Common area in pixels: {0,0,10,10} and {5,5,20,20} share 25. Rectangles that merely touch give
// 0.
int Overlap(const Rect& a, const Rect& b) {
    const int width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The monitor that shows most of area; the primary when none shows any.
Rect MonitorOf(const Rect& area) {
    const std::vector<Rect>& monitors = ScreenNow().monitors;
    // The primary monitor is first in the list, which must not be empty. Only a strictly larger
    // overlap replaces the choice, so on a tie the earlier monitor stays.
    Rect best = monitors.front();
    int bestOverlap = 0;
    for (const Rect& monitor : monitors) {
        if (int overlap = Overlap(area, monitor); overlap > bestOverlap) {
            best = monitor;
            bestOverlap = overlap;
        }
    }
    return best;
}

// In a range of 0 to 200, start 180 with length 50 becomes 150. If the length does not fit, low
// wins: length 300 starts at 0, which keeps the top left corner in view.
int KeptWithin(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

void CentreOnOwner(HWND window) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return;
    const Size size{w->bounds.Width(), w->bounds.Height()};
    const Size screen = ScreenSizeNow();
    // Without a usable owner the window is centred on the platform's screen.
    Rect around{0, 0, screen.width, screen.height};
    // The saver covers every monitor, and another program's window may be
    // anywhere: neither is a place to centre on.
    Window* owner = LookupWindow(w->owner);
    if (owner != nullptr && !IsStandIn(*owner) && owner->role != WindowRole::Saver)
        around = ScreenBounds(*owner);
    const Rect monitor = MonitorOf(around);
    // An owner from 100 to 500 and a window 200 wide give left 200; the result is then pushed back
    // onto the monitor that shows most of the owner.
    const int left = KeptWithin(around.left + (around.Width() - size.width) / 2, size.width,
                                monitor.left, monitor.right);
    const int top = KeptWithin(around.top + (around.Height() - size.height) / 2, size.height,
                               monitor.top, monitor.bottom);
    MoveWindow(window, left, top, size.width, size.height, false);
}

// Gives saver windows the present desktop bounds through MoveWindow, so they get WM_SIZE if their
// size changed and are repainted in any case.
void CoverDesktopWithSaver() {
    const Rect desktop = ScreenNow().desktop;
    for (HWND h : TopLevelWindows()) {
        Window* w = LookupWindow(h);
        if (w == nullptr || w->destroying || w->role != WindowRole::Saver) continue;
        MoveWindow(h, desktop.left, desktop.top, desktop.Width(), desktop.Height(), true);
    }
}

// Each window keeps its place against the primary monitor's middle, so that
// a centred prompt stays centred, and stays wholly on it. Moved even where
// its place is the same: the monitors behind the coordinates may be others.
void KeepOverSaverWindowsOnPrimary() {
    const Rect primary = ScreenNow().monitors.front();
    for (HWND h : TopLevelWindows()) {
        Window* w = LookupWindow(h);
        if (w == nullptr || w->destroying || w->role != WindowRole::OverSaver) continue;
        const Size size{w->bounds.Width(), w->bounds.Height()};
        // The screen size the present position was chosen for. MoveWindow below replaces it, so
        // each change is measured from the last placement.
        const Size before = w->placedFor;
        // The distance from the middle is carried over: a window 200 wide at 300 was centred on a
        // width of 800; on 1024 it moves to 300 + 412 - 300 = 412, centred again.
        const int left = w->bounds.left + (primary.Width() - size.width) / 2 - (before.width - size.width) / 2;
        const int top = w->bounds.top + (primary.Height() - size.height) / 2 - (before.height - size.height) / 2;
        MoveWindow(h, KeptWithin(left, size.width, primary.left, primary.right),
                   KeptWithin(top, size.height, primary.top, primary.bottom), size.width, size.height, true);
    }
}

}  // namespace platform

using namespace platform;

// Returns whether the window was shown before, not success. Every command other than SW_HIDE shows
// the window.
BOOL ShowWindow(HWND window, int command) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w)) return false;
    bool wasVisible = IsShown(*w);
    if (command == SW_HIDE) {
        if (!wasVisible) return false;
        SendMessage(window, WM_SHOWWINDOW, 0, 0);
        if ((w = LookupWindow(window)) == nullptr) return wasVisible;
        // Hidden before the activation moves, since a window that is still shown could refuse to
        // give it up.
        Hide(*w);
        MoveActivationOff(window);
        return wasVisible;
    }
    if (!wasVisible) {
        SendMessage(window, WM_SHOWWINDOW, 1, 0);
        if ((w = LookupWindow(window)) == nullptr || w->destroying) return wasVisible;
        Show(*w);
        // The first showing sends a WM_SIZE if none has gone out yet. The flag is set before the
        // message, so a MoveWindow to the same size inside the handler does not send another.
        if (!w->sizeSent) {
            w->sizeSent = true;
            Size size = ClientSize(*w);
            SendMessage(window, WM_SIZE, 0,
                        MAKELPARAM(static_cast<WORD>(size.width), static_cast<WORD>(size.height)));
        }
        if ((w = LookupWindow(window)) == nullptr) return wasVisible;
    }
    // Also runs for a window that was visible already: showing it again activates it.
    if (!IsChildWindow(*w) && IsShown(*w)) {
        if (OwnActiveWindow() == window)
            CurrentBackend().Activate(w->native);  // it became active while hidden
        else if (!IsDisabled(*w))
            ActivateWindow(window, WA_ACTIVE, nullptr);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) { return IsReallyVisible(window); }


BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w)) return false;
    Rect old = w->bounds;
    Size oldClient = ClientSize(*w);
    w->bounds = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
    WindowLayoutChanged();
    if (!IsChildWindow(*w)) w->placedFor = ScreenSizeNow();
    if (w->native != 0) CurrentBackend().MoveWindow(w->native, w->bounds);
    Size client = ClientSize(*w);
    if (repaint) {
        if (IsChildWindow(*w)) InvalidateWindow(w->parent, &old, true);
        InvalidateWindow(window, nullptr, true);
        w->needsFrame = w->frame.top > 0 && IsShown(*w);
    }
    if (client.width != oldClient.width || client.height != oldClient.height || !w->sizeSent) {
        w->sizeSent = true;
        SendMessage(window, WM_SIZE, 0,
                    MAKELPARAM(static_cast<WORD>(client.width), static_cast<WORD>(client.height)));
    }
    return true;
}

// An unknown window gives a cleared rectangle, so the caller's old values do not remain.
void GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr) return;
    Window* w = LookupWindow(window);
    *rect = w != nullptr ? ToRECT(ScreenBounds(*w)) : RECT{};
}

void GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr) return;
    Window* w = LookupWindow(window);
    Size size = w != nullptr ? ClientSize(*w) : Size{};
    *rect = ToRECT(Rect{0, 0, size.width, size.height});
}

// An unknown window leaves the point as it was. The sum is cut to 16 bits like other public
// coordinates.
void ClientToScreen(HWND window, POINT* point) {
    Window* w = LookupWindow(window);
    if (w == nullptr || point == nullptr) return;
    Point origin = ClientOriginOnScreen(*w);
    point->x = static_cast<std::int16_t>(point->x + origin.x);
    point->y = static_cast<std::int16_t>(point->y + origin.y);
}

void ScreenToClient(HWND window, POINT* point) {
    Window* w = LookupWindow(window);
    if (w == nullptr || point == nullptr) return;
    Point origin = ClientOriginOnScreen(*w);
    point->x = static_cast<std::int16_t>(point->x - origin.x);
    point->y = static_cast<std::int16_t>(point->y - origin.y);
}

HWND WindowFromPoint(POINT screenPoint) {
    Point p{screenPoint.x, screenPoint.y};
    // No native window is known for the point, so the hint is 0 and the stacking order decides.
    HWND top = TopLevelAt(p, 0);
    if (!top) return GetDesktopWindow();
    Window* w = LookupWindow(top);
    // A disabled top-level window keeps the point for itself, and its children are not searched.
    if (IsDisabled(*w)) return top;
    return DeepestWindowAt(top, p);
}
