// Input from the backend. Events wait in arrival order and become messages
// only when a message loop takes them, so each one goes to the window that
// has the focus, the capture or the point at that moment, as on the platform.
#include <array>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

constexpr WPARAM VK_LBUTTON = 0x01;
constexpr WPARAM VK_RBUTTON = 0x02;
constexpr WPARAM VK_MBUTTON = 0x04;
constexpr WPARAM VK_F10 = 0x79;
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

struct InputEvent {
    enum Kind { Key, Button, Motion, Focus, Close } kind = Key;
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

// A window moved with the mouse by its self-drawn caption bar; offset is the
// pointer's place on the window.
struct CaptionDrag {
    HWND window;
    Point offset;
};

std::deque<InputEvent> events;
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
    for (std::size_t i = 1; i < events.size(); ++i)
        if (events[i].kind == InputEvent::Focus && events[i].down && WindowFromNative(events[i].native))
            return true;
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
    return msg;
}

void TakeKey(const KeyEvent& key) {
    SetKey(VK_SHIFT, key.shift);
    SetKey(VK_CONTROL, key.control);
    SetKey(VK_MENU, key.alt);
    SetKey(key.virtualKey, key.down);
}

// The window a mouse event goes to, or none (the event is then dropped).
// A press on a window that is not active activates it first.
HWND MouseTarget(const InputEvent& e, bool act) {
    if (HWND captured = CaptureWindow()) return captured;
    HWND top = TopLevelAt(e.screen, e.native);
    if (!top) return nullptr;
    Window* t = LookupWindow(top);
    bool press = e.kind == InputEvent::Button && e.down;
    if (IsDisabled(*t)) {
        // A click on a window that waits for its modal popup brings that popup forward.
        if (press && act)
            if (HWND popup = EnabledPopupOf(top)) ActivateWindow(popup, WA_ACTIVE, nullptr);
        return nullptr;
    }
    if (press && act && OwnActiveWindow() != top) {
        ActivateWindow(top, WA_CLICKACTIVE, nullptr);
        if (!IsWindow(top)) return nullptr;
    }
    return DeepestWindowAt(top, e.screen);
}

bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A left press on the caption bar of an enabled window that draws its own
// frame, outside its close box, starts a drag of that window.
std::optional<CaptionDrag> CaptionDragAt(const InputEvent& e) {
    if (e.kind != InputEvent::Button || !e.down || e.button != 1 || CaptureWindow()) return std::nullopt;
    HWND top = TopLevelAt(e.screen, e.native);
    Window* w = LookupWindow(top);
    if (w == nullptr || IsDisabled(*w)) return std::nullopt;
    Point onWindow{e.screen.x - w->bounds.left, e.screen.y - w->bounds.top};
    if (!Contains(CaptionBarOf(top), onWindow) || Contains(CaptionCloseBoxOf(top), onWindow))
        return std::nullopt;
    return CaptionDrag{top, onWindow};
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
        if (IsWindow(start->window)) drag = start;
        return;
    }
    Window* w = LookupWindow(drag->window);
    if (e.kind == InputEvent::Button || w == nullptr || w->destroying) {
        drag.reset();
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
        Push(e);
    }
    void OnMotion(NativeWindow window, Point screen) override {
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
    void OnScreenSize(Size size) override { NoteScreenSize(size); }

private:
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

bool NextInputMessage(HWND filter, UINT first, UINT last, bool remove, MSG* msg) {
    while (!events.empty()) {
        InputEvent e = events.front();
        MSG candidate;
        switch (e.kind) {
            case InputEvent::Focus:
                if (!e.down && FocusMovesOnWithinProgram()) {
                    events.pop_front();
                    continue;
                }
                events.pop_front();
                HandleNativeFocus(e.native, e.down);
                continue;
            case InputEvent::Close: {
                HWND target = WindowFromNative(e.native);
                if (!target || !AcceptsInput(target)) {
                    events.pop_front();
                    continue;
                }
                candidate.hwnd = target;
                candidate.message = WM_SYSCOMMAND;
                candidate.wParam = SC_CLOSE;
                candidate.time = e.time;
                candidate.pt = ToPOINT(CurrentBackend().CursorPos());
                break;
            }
            case InputEvent::Key: {
                HWND target = GetFocus() ? GetFocus() : OwnActiveWindow();
                if (!target || !AcceptsInput(target)) {
                    events.pop_front();
                    if (remove) TakeKey(e.key);
                    continue;
                }
                candidate = KeyMessage(target, e);
                break;
            }
            case InputEvent::Button:
            case InputEvent::Motion: {
                if (drag || CaptionDragAt(e)) {
                    if (!remove) return false;
                    events.pop_front();
                    FollowCaptionDrag(e);
                    continue;
                }
                HWND target = MouseTarget(e, false);
                if (!target) {
                    events.pop_front();
                    if (remove) {
                        MouseTarget(e, true);  // a press may still bring a modal popup forward
                        if (e.kind == InputEvent::Button) SetKey(ButtonVirtualKey(e.button), e.down);
                    }
                    continue;
                }
                UINT message = e.kind == InputEvent::Motion ? WM_MOUSEMOVE : ButtonMessage(e.button, e.down, false);
                candidate = MouseMessage(target, e, message);
                break;
            }
        }
        if (!InMessageRange(candidate.message, first, last) || !MatchesWindowFilter(filter, candidate.hwnd))
            return false;
        if (!remove) {
            *msg = candidate;
            return true;
        }
        events.pop_front();
        if (e.kind == InputEvent::Key) {
            TakeKey(e.key);
        } else if (e.kind == InputEvent::Button || e.kind == InputEvent::Motion) {
            // Activation on a press may change which window is under the point.
            HWND target = MouseTarget(e, true);
            if (!target) continue;
            UINT message = WM_MOUSEMOVE;
            if (e.kind == InputEvent::Button) {
                bool doubleClick = e.down && IsDoubleClick(target, e);
                if (e.down) lastClick = doubleClick ? LastClick{} : LastClick{target, e.button, e.time, e.screen};
                SetKey(ButtonVirtualKey(e.button), e.down);
                message = ButtonMessage(e.button, e.down, doubleClick);
            }
            constexpr WORD kHitClient = 1;
            SendMessage(target, WM_SETCURSOR, target.Word(), MAKELPARAM(kHitClient, static_cast<WORD>(message)));
            if (!IsWindow(target)) continue;
            candidate = MouseMessage(target, e, message);
        }
        *msg = candidate;
        return true;
    }
    return false;
}

void ResetInput() {
    events.clear();
    keyState.fill(0);
    lastClick = LastClick{};
    drag.reset();
}

}  // namespace platform

short GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 0xFF) return 0;
    BYTE state = platform::keyState[static_cast<std::size_t>(virtualKey)];
    return static_cast<short>(((state & 0x80) != 0 ? 0x8000 : 0) | (state & 0x01));
}
