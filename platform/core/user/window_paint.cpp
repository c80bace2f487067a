// Invalid areas and WM_PAINT. A window's update area is one rectangle; a
// parent's invalid area reaches the children over it, since a parent paints
// under its children and they must be painted again after it.
#include <algorithm>

#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/no_throw.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// Null until SetFramePainter is called; frames are then not drawn, though their flags are still
// cleared.
FramePainter framePainter = nullptr;

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Union(const Rect& a, const Rect& b) {
    // An empty side is left out, as its corner would otherwise stretch the result towards it.
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// May come back inverted when nothing is shared, so callers test it with IsEmpty.
Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void Invalidate(Window& w, Rect area, bool erase) {
    Size size = ClientSize(w);
    area = Intersect(area, Rect{0, 0, size.width, size.height});
    if (IsEmpty(area)) return;
    // One rectangle must hold everything: {0,0,10,10} and {50,50,60,60} grow to {0,0,60,60}.
    // Without a pending paint the old update is stale and is replaced.
    w.update = w.needsPaint ? Union(w.update, area) : area;
    w.needsPaint = true;
    // Once erasing has been asked for, a later call without it does not take it back.
    w.needsErase = w.needsErase || erase;
    for (HWND h : w.children) {
        Window* c = LookupWindow(h);
        if (c == nullptr || !IsShown(*c)) continue;
        Rect inChild = Intersect(area, c->bounds);
        if (IsEmpty(inChild)) continue;
        // From the parent's client coordinates to the child's, past its frame. With a frameless
        // child from 20 to 40, a parent area from 10 to 50 is cut to 20 to 40 and becomes 0 to 20.
        int dx = c->bounds.left + c->frame.left;
        int dy = c->bounds.top + c->frame.top;
        Invalidate(*c, Rect{inChild.left - dx, inChild.top - dy, inChild.right - dx, inChild.bottom - dy},
                   erase);
    }
}

// Clears this window alone; its children keep their own update areas.
void Validate(Window& w) {
    w.needsPaint = false;
    w.needsErase = false;
    w.update = Rect{};
}

// Parents before children, children in creation order.
HWND FindInvalid(HWND handle, HWND filter) {
    Window* w = LookupWindow(handle);
    if (w == nullptr || !IsShown(*w)) return nullptr;
    // A frame has no queued message, so it is drawn during the search. The record is looked up
    // again afterwards, since the painter is outside code.
    if (w->needsFrame && MatchesWindowFilter(filter, handle)) PaintFrameNow(handle);
    if ((w = LookupWindow(handle)) == nullptr) return nullptr;
    if (w->needsPaint && MatchesWindowFilter(filter, handle)) return handle;
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        if (HWND found = FindInvalid(child, filter)) return found;
    return nullptr;
}

// Paints this window and then its descendants at once, without the message queue.
void PaintNow(HWND handle) {
    Window* w = LookupWindow(handle);
    if (w == nullptr || !IsShown(*w)) return;
    if (w->needsFrame) PaintFrameNow(handle);
    if ((w = LookupWindow(handle)) == nullptr) return;
    if (w->needsPaint) {
        // Compared after WM_PAINT to learn whether the handler called BeginPaint.
        unsigned before = w->paintsBegun;
        SendMessage(handle, WM_PAINT, 0, 0);
        ValidateIfUnpainted(handle, before);
    }
    if ((w = LookupWindow(handle)) == nullptr) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) PaintNow(child);
}

}  // namespace

// Nothing is recorded for a window that is not really visible; it is invalidated whole when shown.
void InvalidateWindow(HWND window, const Rect* clientArea, bool erase) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w) || !IsReallyVisible(window)) return;
    Size size = ClientSize(*w);
    Invalidate(*w, clientArea != nullptr ? *clientArea : Rect{0, 0, size.width, size.height}, erase);
}

bool NextPaintMessage(HWND filter, MSG* msg) {
    // By index over the live list, which a frame painted on the way may
    // change: a copy would cost an allocation on every turn of the loop.
    const std::vector<HWND>& tops = TopLevelWindows();
    for (std::size_t i = 0; i < tops.size(); ++i) {
        if (HWND found = FindInvalid(tops[i], filter)) {
            *msg = MSG{};
            msg->hwnd = found;
            msg->message = WM_PAINT;
            return true;
        }
    }
    return false;
}

void ValidateIfUnpainted(HWND window, unsigned paintsBegunBefore) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return;
    w->paintArea.reset();  // a BeginPaint without its EndPaint
    WindowLayoutChanged();
    if (w->paintsBegun == paintsBegunBefore) Validate(*w);
}

void PaintFrameNow(HWND topLevel) {
    Window* w = LookupWindow(topLevel);
    if (w == nullptr) return;
    // Cleared before the painter runs, so a request for a new frame made meanwhile is kept.
    w->needsFrame = false;
    if (framePainter != nullptr && DrawsOwnFrame(topLevel) && IsShown(*w))
        framePainter(topLevel, w->shownActive);
}

void SetFramePainter(FramePainter painter) { framePainter = painter; }

}  // namespace platform

using namespace platform;

void InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    // A null window means all top-level windows, and those that draw their own frames get them
    // redrawn too.
    if (!window) {
        std::vector<HWND> tops = TopLevelWindows();
        for (HWND top : tops) {
            InvalidateWindow(top, nullptr, erase != 0);
            if (Window* w = LookupWindow(top); w != nullptr && IsShown(*w)) w->needsFrame = w->frame.top > 0;
        }
        return;
    }
    if (rect == nullptr) {
        InvalidateWindow(window, nullptr, erase != 0);
        return;
    }
    Rect area{rect->left, rect->top, rect->right, rect->bottom};
    InvalidateWindow(window, &area, erase != 0);
}

void UpdateWindow(HWND window) { PaintNow(window); }

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w) || paint == nullptr) return nullptr;
    HDC dc = CreateWindowDC(window, GetWindowSurface);
    Size size = ClientSize(*w);
    Rect area = w->needsPaint ? w->update : Rect{0, 0, size.width, size.height};
    bool erase = w->needsErase;
    Validate(*w);
    ++w->paintsBegun;
    paint->hdc = dc;
    paint->rcPaint.left = static_cast<std::int16_t>(area.left);
    paint->rcPaint.top = static_cast<std::int16_t>(area.top);
    paint->rcPaint.right = static_cast<std::int16_t>(area.right);
    paint->rcPaint.bottom = static_cast<std::int16_t>(area.bottom);
    paint->fErase = false;
    // Until EndPaint the window draws only where it was invalid: the children
    // there are painted again after it, those elsewhere are not.
    w->paintArea = area;
    WindowLayoutChanged();
    if (erase && dc) paint->fErase = SendMessage(window, WM_ERASEBKGND, dc.Word(), 0) == 0;
    return dc;
}

void EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (Window* w = LookupWindow(window)) {
        w->paintArea.reset();
        WindowLayoutChanged();
    }
    if (paint != nullptr && paint->hdc) ReleaseWindowDC(paint->hdc);
}

// A null window is passed on, while a handle that names no window is refused.
HDC GetDC(HWND window) {
    if (window && !IsWindow(window)) return nullptr;
    return FailureOnException(HDC(), [&] { return CreateWindowDC(window, GetWindowSurface); });
}

int ReleaseDC(HWND window, HDC dc) {
    // The context must belong to the window named, otherwise it is left alone and 0 is returned.
    if (!IsWindowDC(dc, window)) return 0;
    return ReleaseWindowDC(dc) ? 1 : 0;
}
