// Input from the backend. Events wait in arrival order and become messages
// only when a message loop takes them, so each one goes to the window that
// has the focus, the capture or the point at that moment, as on the platform.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

struct InputEvent {
    enum Kind { Key, Button, Motion, Focus, Close, Lost, ScreenChange } kind = Key;
    NativeWindow native = 0;
    KeyEvent key;
    int button = 0;
    bool down = false;
    Point screen;
    DWORD time = 0;
};

struct LastClick {
    HWND window;
    int button = 0;
    DWORD time = 0;
    Point screen;
};

// A window moved with the mouse by its self-drawn caption bar, or resized by
// the border of its self-drawn resizable frame; offset is the pointer's place
// on the window when the drag began.
struct CaptionDrag {
    HWND window;
    Point offset;
    int edges = 0;     // kLeftEdge ... kBottomEdge that follow the pointer; 0: a move
    Rect startBounds;  // the window's rectangle when a resize began
};

// Near a corner, the border resizes both ways.
constexpr int kCornerReach = 16;
// The least a window shrinks to by its border: its frame and a line of text.
constexpr int kMinResizedWidth = 160;
constexpr int kMinResizedHeight = 100;

std::deque<InputEvent> events;
// The pointer as the last event placed it, and the desktop's top-left
// corner then: the desktop's corner is the same place of the display
// whichever monitor is primary.
struct PointerSeen {
    Point at;
    Point desktopCorner;
};
std::optional<PointerSeen> pointerSeen;
// Where the server is to put the pointer when the screen shrinks from under
// it: the nearest point of the new screen. The movement there is the
// server's, not the user's.
std::optional<Point> pullTarget;
std::array<BYTE, 256> keyState{};  // 0x80 down, 0x01 toggled
LastClick lastClick;
std::optional<CaptionDrag> drag;

bool KeyDown(int vk) { return (keyState[static_cast<std::size_t>(vk & 0xFF)] & 0x80) != 0; }

void SetKey(int vk, bool down) {
    BYTE& state = keyState[static_cast<std::size_t>(vk & 0xFF)];
    if (down && (state & 0x80) == 0) state ^= 0x01;
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

int ButtonVirtualKey(int button) {
    return button == 1 ? VK_LBUTTON : button == 2 ? VK_MBUTTON : VK_RBUTTON;
}

UINT ButtonMessage(int button, bool down, bool doubleClick) {
    UINT base = button == 1 ? WM_LBUTTONDOWN : button == 2 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
    if (!down) return base + 1;
    return doubleClick ? base + 2 : base;
}

WPARAM MouseKeys() {
    WPARAM keys = 0;
    if (KeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (KeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (KeyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (KeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (KeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

POINT ToPOINT(Point p) {
    POINT out;
    out.x = static_cast<std::int16_t>(p.x);
    out.y = static_cast<std::int16_t>(p.y);
    return out;
}

bool IsDoubleClick(HWND target, const InputEvent& e) {
    Window* w = LookupWindow(target);
    if (w == nullptr || !w->windowClass || (w->windowClass->style & CS_DBLCLKS) == 0) return false;
    return lastClick.window == target && lastClick.button == e.button &&
           e.time - lastClick.time <= kDoubleClickMs &&
           std::abs(e.screen.x - lastClick.screen.x) <= kDoubleClickDistance &&
           std::abs(e.screen.y - lastClick.screen.y) <= kDoubleClickDistance;
}

// A later event gives the keyboard to another of our windows: the loss is a
// move inside the program, not the program losing the keyboard.
bool FocusMovesOnWithinProgram() {
    for (const InputEvent& later : events)
        if (later.kind == InputEvent::Focus && later.down && WindowFromNative(later.native)) return true;
    return false;
}

MSG KeyMessage(HWND target, const InputEvent& e) {
    const KeyEvent& key = e.key;
    bool system = key.alt || key.virtualKey == VK_MENU || key.virtualKey == VK_F10;
    bool wasDown = key.down ? (key.autoRepeat || KeyDown(key.virtualKey)) : true;
    DWORD data = 1;  // repeat count
    if (key.alt) data |= 1u << 29;
    if (wasDown) data |= 1u << 30;
    if (!key.down) data |= 1u << 31;
    MSG msg;
    msg.hwnd = target;
    msg.message = key.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = static_cast<WPARAM>(key.virtualKey);
    msg.lParam = static_cast<LPARAM>(data);
    msg.time = e.time;
    msg.pt = ToPOINT(CurrentBackend().CursorPos());
    msg.hostChar = key.ansiChar;
    msg.hostCharacter = key.ansiChar == 0 ? key.character : 0;
    return msg;
}

void TakeKey(const KeyEvent& key) {
    SetKey(VK_SHIFT, key.shift);
    SetKey(VK_CONTROL, key.control);
    SetKey(VK_MENU, key.alt);
    SetKey(key.virtualKey, key.down);
}

bool IsMouseEvent(const InputEvent& e) { return e.kind == InputEvent::Button || e.kind == InputEvent::Motion; }

bool IsPress(const InputEvent& e) { return e.kind == InputEvent::Button && e.down; }

// Where a mouse event lands, before any press has activated a window.
struct MouseHit {
    HWND top;     // the top-level window under the point; none while the mouse is captured
    HWND target;  // the window the event goes to; none: the event is dropped
};

MouseHit MouseHitOf(const InputEvent& e) {
    if (HWND captured = CaptureWindow()) return {HWND(), captured};
    HWND top = TopLevelAt(e.screen, e.native);
    if (!top) return {};
    if (IsDisabled(*LookupWindow(top))) return {top, HWND()};
    return {top, DeepestWindowAt(top, e.screen)};
}

// A press on a window that is not active activates it first; a press on a
// window that waits for its modal popup brings that popup forward instead.
// Returns where the event goes then.
HWND ActivateOnPress(const InputEvent& e, const MouseHit& hit) {
    if (!IsPress(e) || !hit.top) return hit.target;
    if (IsDisabled(*LookupWindow(hit.top))) {
        if (HWND popup = EnabledPopupOf(hit.top)) ActivateWindow(popup, WA_ACTIVE, nullptr);
        return nullptr;
    }
    if (OwnActiveWindow() == hit.top) return hit.target;
    ActivateWindow(hit.top, WA_CLICKACTIVE, nullptr);
    // The activation may have changed which window is under the point.
    return IsWindow(hit.top) ? DeepestWindowAt(hit.top, e.screen) : nullptr;
}

bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The edges of a resizable self-drawn frame that a point of the window (its
// own coordinates) is on; 0 inside the border.
int FrameEdgesAt(const Window& w, Point p) {
    if ((w.style & WS_THICKFRAME) == 0 || !DrawsOwnFrame(w.handle)) return 0;
    const int width = w.bounds.Width(), height = w.bounds.Height();
    if (p.x >= kFrameWidth && p.x < width - kFrameWidth && p.y >= kFrameWidth && p.y < height - kFrameWidth)
        return 0;
    int edges = 0;
    if (p.x < kCornerReach) edges |= kLeftEdge;
    if (p.x >= width - kCornerReach) edges |= kRightEdge;
    if (p.y < kCornerReach) edges |= kTopEdge;
    if (p.y >= height - kCornerReach) edges |= kBottomEdge;
    // Along a side, away from the corners, only that side moves.
    if (p.x >= kFrameWidth && p.x < width - kFrameWidth) edges &= kTopEdge | kBottomEdge;
    if (p.y >= kFrameWidth && p.y < height - kFrameWidth) edges &= kLeftEdge | kRightEdge;
    return edges;
}

// A left press on the caption bar of an enabled window that draws its own
// frame, outside its control-menu box, starts a drag of that window; one on the
// border of a resizable one starts a resize.
std::optional<CaptionDrag> CaptionDragAt(const InputEvent& e) {
    if (!IsPress(e) || e.button != 1 || CaptureWindow()) return std::nullopt;
    HWND top = TopLevelAt(e.screen, e.native);
    Window* w = LookupWindow(top);
    if (w == nullptr || IsDisabled(*w)) return std::nullopt;
    Point onWindow{e.screen.x - w->bounds.left, e.screen.y - w->bounds.top};
    if (int edges = FrameEdgesAt(*w, onWindow)) return CaptionDrag{top, e.screen, edges, w->bounds};
    if (!Contains(CaptionBarOf(top), onWindow) || Contains(CaptionMenuBoxOf(top), onWindow))
        return std::nullopt;
    return CaptionDrag{top, onWindow, 0, Rect{}};
}

// The window's rectangle while its border follows the pointer to screen.
Rect ResizedBounds(const CaptionDrag& d, Point screen) {
    const int dx = screen.x - d.offset.x, dy = screen.y - d.offset.y;
    Rect r = d.startBounds;
    if (d.edges & kLeftEdge) r.left = std::min(r.left + dx, r.right - kMinResizedWidth);
    if (d.edges & kRightEdge) r.right = std::max(r.right + dx, r.left + kMinResizedWidth);
    if (d.edges & kTopEdge) r.top = std::min(r.top + dy, r.bottom - kMinResizedHeight);
    if (d.edges & kBottomEdge) r.bottom = std::max(r.bottom + dy, r.top + kMinResizedHeight);
    return r;
}

// The press that starts a drag activates the window; while the drag lasts,
// movements move the window and the next button event ends it. None of them
// becomes a message.
void FollowCaptionDrag(const InputEvent& e) {
    if (e.kind == InputEvent::Button) SetKey(ButtonVirtualKey(e.button), e.down);
    if (!drag) {
        std::optional<CaptionDrag> start = CaptionDragAt(e);
        if (!start) return;
        if (OwnActiveWindow() != start->window) ActivateWindow(start->window, WA_CLICKACTIVE, nullptr);
        Window* w = LookupWindow(start->window);
        if (w == nullptr || w->destroying) return;
        if (CurrentBackend().BeginWindowDrag(w->native, start->edges)) {
            // the host's from here: its release never comes to us
            SetKey(ButtonVirtualKey(e.button), false);
            return;
        }
        drag = start;
        return;
    }
    Window* w = LookupWindow(drag->window);
    if (e.kind == InputEvent::Button || w == nullptr || w->destroying) {
        drag.reset();
        return;
    }
    if (drag->edges != 0) {
        const Rect r = ResizedBounds(*drag, e.screen);
        MoveWindow(drag->window, r.left, r.top, r.Width(), r.Height(), true);
        return;
    }
    MoveWindow(drag->window, e.screen.x - drag->offset.x, e.screen.y - drag->offset.y, w->bounds.Width(),
               w->bounds.Height(), false);
}

MSG MouseMessage(HWND target, const InputEvent& e, UINT message) {
    MSG msg;
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = MouseKeys();
    POINT client = ToPOINT(e.screen);
    ScreenToClient(target, &client);
    msg.lParam = MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y));
    msg.time = e.time;
    msg.pt = ToPOINT(e.screen);
    return msg;
}

// Each kind of event as the message it would be now, before it is taken;
// none when it goes to no window and is dropped.

std::optional<MSG> CloseCandidate(const InputEvent& e) {
    HWND target = WindowFromNative(e.native);
    if (!target || !AcceptsInput(target)) return std::nullopt;
    MSG msg;
    msg.hwnd = target;
    msg.message = WM_SYSCOMMAND;
    msg.wParam = SC_CLOSE;
    msg.time = e.time;
    msg.pt = ToPOINT(CurrentBackend().CursorPos());
    return msg;
}

std::optional<MSG> KeyCandidate(const InputEvent& e) {
    HWND target = GetFocus() ? GetFocus() : OwnActiveWindow();
    if (!target || !AcceptsInput(target)) return std::nullopt;
    return KeyMessage(target, e);
}

std::optional<MSG> MouseCandidate(const InputEvent& e, const MouseHit& hit) {
    if (!hit.target) return std::nullopt;
    UINT message = e.kind == InputEvent::Motion ? WM_MOUSEMOVE : ButtonMessage(e.button, e.down, false);
    return MouseMessage(hit.target, e, message);
}

std::optional<MSG> CandidateOf(const InputEvent& e, const MouseHit& hit) {
    switch (e.kind) {
        case InputEvent::Close: return CloseCandidate(e);
        case InputEvent::Key: return KeyCandidate(e);
        case InputEvent::Button:
        case InputEvent::Motion: return MouseCandidate(e, hit);
        case InputEvent::Focus:
        case InputEvent::Lost:
        case InputEvent::ScreenChange: break;
    }
    return std::nullopt;
}

// Taking an event, once it is off the queue.

// A change of the keyboard focus is handled at once, whether the loop peeks
// or takes.
void TakeFocusEvent(const InputEvent& e) {
    if (!e.down && FocusMovesOnWithinProgram()) return;
    HandleNativeFocus(e.native, e.down);
}

// A dropped event still counts for the key state, and a press may still
// bring a modal popup forward.
void TakeDroppedEvent(const InputEvent& e, const MouseHit& hit) {
    if (e.kind == InputEvent::Key) TakeKey(e.key);
    if (!IsMouseEvent(e)) return;
    ActivateOnPress(e, hit);
    if (e.kind == InputEvent::Button) SetKey(ButtonVirtualKey(e.button), e.down);
}

// The message a taken mouse event becomes, after the activation by a press
// and WM_SETCURSOR; false when its window is gone by then.
bool TakeMouseEvent(const InputEvent& e, const MouseHit& hit, MSG* msg) {
    HWND target = ActivateOnPress(e, hit);
    if (!target) return false;
    UINT message = WM_MOUSEMOVE;
    if (e.kind == InputEvent::Button) {
        bool doubleClick = e.down && IsDoubleClick(target, e);
        if (e.down) lastClick = doubleClick ? LastClick{} : LastClick{target, e.button, e.time, e.screen};
        SetKey(ButtonVirtualKey(e.button), e.down);
        message = ButtonMessage(e.button, e.down, doubleClick);
    }
    constexpr WORD kHitClient = 1;
    SendMessage(target, WM_SETCURSOR, target.Word(), MAKELPARAM(kHitClient, static_cast<WORD>(message)));
    if (!IsWindow(target)) return false;
    *msg = MouseMessage(target, e, message);
    return true;
}

bool TakeEvent(const InputEvent& e, const MouseHit& hit, MSG* msg) {
    if (IsMouseEvent(e)) return TakeMouseEvent(e, hit, msg);
    if (e.kind == InputEvent::Key) TakeKey(e.key);
    return true;
}

class CoreSink final : public EventSink {
public:
    void OnKey(NativeWindow window, const KeyEvent& key) override {
        InputEvent e;
        e.kind = InputEvent::Key;
        e.native = window;
        e.key = key;
        Push(e);
    }
    void OnButton(NativeWindow window, int button, bool down, Point screen) override {
        if (button < 1 || button > 3) return;
        InputEvent e;
        e.kind = InputEvent::Button;
        e.native = window;
        e.button = button;
        e.down = down;
        e.screen = screen;
        NotePointer(screen);
        Push(e);
    }
    void OnMotion(NativeWindow window, Point screen) override {
        const bool pulled = pullTarget && std::abs(screen.x - pullTarget->x) <= 1 &&
                            std::abs(screen.y - pullTarget->y) <= 1;
        pullTarget.reset();
        NotePointer(screen);
        if (pulled) return;
        // Only the latest position of a run of movements matters.
        if (!events.empty() && events.back().kind == InputEvent::Motion && events.back().native == window) {
            events.back().screen = screen;
            events.back().time = CurrentBackend().Now();
            return;
        }
        InputEvent e;
        e.kind = InputEvent::Motion;
        e.native = window;
        e.screen = screen;
        Push(e);
    }
    void OnExpose(NativeWindow window, Rect area) override {
        Window* w = LookupWindow(WindowFromNative(window));
        if (w == nullptr) return;
        Rect client{area.left - w->frame.left, area.top - w->frame.top, area.right - w->frame.left,
                    area.bottom - w->frame.top};
        InvalidateWindow(w->handle, &client, true);
        if (w->frame.top > 0 && IsShown(*w)) w->needsFrame = true;
    }
    void OnFocus(NativeWindow window, bool gained) override {
        InputEvent e;
        e.kind = InputEvent::Focus;
        e.native = window;
        e.down = gained;
        Push(e);
    }
    void OnCloseRequest(NativeWindow window) override {
        InputEvent e;
        e.kind = InputEvent::Close;
        e.native = window;
        Push(e);
    }
    void OnWindowLost(NativeWindow window) override {
        InputEvent e;
        e.kind = InputEvent::Lost;
        e.native = window;
        Push(e);
    }
    void OnResize(NativeWindow window, Size size) override { FollowNativeSize(WindowFromNative(window), size); }
    void OnDescriptorReady(int fd) override { PostForReadyDescriptor(fd); }
    void OnScreenChange() override {
        ForgetScreen();
        ExpectPointerPull();
        InputEvent e;
        e.kind = InputEvent::ScreenChange;
        Push(e);
    }

private:
    static void NotePointer(Point screen) {
        const Rect& desktop = ScreenNow().desktop;
        pointerSeen = PointerSeen{screen, {desktop.left, desktop.top}};
    }

    // Before any event the backend tells where the pointer is; should that
    // be already inside the new screen, its first movement only sets where
    // movements are measured from.
    static void ExpectPointerPull() {
        const Rect desktop = ScreenNow().desktop;
        Point cursor = CurrentBackend().CursorPos();
        if (pointerSeen) {
            cursor = {pointerSeen->at.x - pointerSeen->desktopCorner.x + desktop.left,
                      pointerSeen->at.y - pointerSeen->desktopCorner.y + desktop.top};
        }
        const Point nearest{std::clamp(cursor.x, desktop.left, desktop.right - 1),
                            std::clamp(cursor.y, desktop.top, desktop.bottom - 1)};
        if (nearest.x != cursor.x || nearest.y != cursor.y) pullTarget = nearest;
    }

    static void Push(InputEvent& e) {
        e.time = CurrentBackend().Now();
        events.push_back(e);
    }
};

}  // namespace

EventSink& CoreEventSink() {
    static CoreSink sink;
    return sink;
}

// The first event in the queue decides: a message outside the filter stops
// the search, for input is taken in order. Events that become no message
// leave the queue whether the loop peeks or takes.
bool NextInputMessage(HWND filter, UINT first, UINT last, bool remove, MSG* msg) {
    RenewLostNatives();
    while (!events.empty()) {
        const InputEvent e = events.front();
        if (e.kind == InputEvent::Focus) {
            events.pop_front();
            TakeFocusEvent(e);
            continue;
        }
        if (e.kind == InputEvent::Lost) {
            events.pop_front();
            HandleLostNative(e.native);
            continue;
        }
        if (e.kind == InputEvent::ScreenChange) {
            events.pop_front();
            CoverDesktopWithSaver();
            KeepOverSaverWindowsOnPrimary();
            continue;
        }
        if (IsMouseEvent(e) && (drag || CaptionDragAt(e))) {
            // A drag moves on only in a loop that takes its events.
            if (!remove) return false;
            events.pop_front();
            FollowCaptionDrag(e);
            continue;
        }
        const MouseHit hit = IsMouseEvent(e) ? MouseHitOf(e) : MouseHit{};
        const std::optional<MSG> candidate = CandidateOf(e, hit);
        if (!candidate) {
            events.pop_front();
            if (remove) TakeDroppedEvent(e, hit);
            continue;
        }
        if (!InMessageRange(candidate->message, first, last) || !MatchesWindowFilter(filter, candidate->hwnd))
            return false;
        if (!remove) {
            *msg = *candidate;
            return true;
        }
        events.pop_front();
        MSG taken = *candidate;
        if (TakeEvent(e, hit, &taken)) {
            *msg = taken;
            return true;
        }
    }
    return false;
}

void ResetInput() {
    events.clear();
    keyState.fill(0);
    lastClick = LastClick{};
    drag.reset();
    pointerSeen.reset();
    pullTarget.reset();
}

}  // namespace platform

short GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 0xFF) return 0;
    BYTE state = platform::keyState[static_cast<std::size_t>(virtualKey)];
    return static_cast<short>(((state & 0x80) != 0 ? 0x8000 : 0) | (state & 0x01));
}
