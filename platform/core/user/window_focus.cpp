// Activation, keyboard focus, mouse capture and enabling.
//
// The active window is a top-level window; the focus is it or one of its
// descendants. The program as a whole is active while one of its native
// windows has the keyboard; WM_ACTIVATEAPP tells every top-level window when
// that changes.
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// These handles may outlive their windows. They are compared through Live, which turns a dead
// handle into null.
HWND active;
HWND focus;
HWND capture;
HWND lastActive;  // activated again when the program gets the keyboard back
// Set before the messages in TellApp go out. MoveActivationOff clears it without WM_ACTIVATEAPP,
// so the next activation announces the program again.
bool appActive = false;

HWND Live(HWND h) { return LookupWindow(h) != nullptr ? h : nullptr; }

// The low word of the handle goes into the low half and the high half is zero.
LPARAM OtherWindow(HWND other) { return MAKELPARAM(other.Word(), 0); }

void TellApp(bool nowActive) {
    appActive = nowActive;
    // A copy, since handlers may create or destroy top-level windows during the round.
    std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops) SendMessage(h, WM_ACTIVATEAPP, nowActive ? 1 : 0, 0);
}

// Focus still names the old window while it handles WM_KILLFOCUS, and already names the new one
// when WM_SETFOCUS arrives. A null next leaves no focus.
void ChangeFocus(HWND next) {
    HWND old = Live(focus);
    if (old == next) return;
    if (old) {
        SendMessage(old, WM_KILLFOCUS, next.Word(), 0);
        // Also taken when the loser destroyed itself, as Live then gives null.
        if (Live(focus) != old) return;  // the loser moved the focus itself
    }
    focus = next;
    if (next && IsWindow(next)) SendMessage(next, WM_SETFOCUS, old.Word(), 0);
}

// Windows owned by the leaving one are ruled out, because they are destroyed along with it; so are
// the leaving window itself and its descendants.
bool CanBeActivated(HWND h, HWND leaving) {
    Window* w = LookupWindow(h);
    return w != nullptr && !w->destroying && IsShown(*w) && !IsDisabled(*w) &&
           !IsSelfOrDescendant(leaving, h) && w->owner != leaving;
}

// Where activation goes when leaving stops being active: its owner, or else
// the front-most window that can take it.
HWND NextActive(HWND leaving) {
    Window* w = LookupWindow(leaving);
    if (w != nullptr && w->owner) {
        Window* owner = LookupWindow(w->owner);
        if (owner != nullptr && !owner->destroying && IsShown(*owner)) {
            // A disabled owner is usually held by another dialog, so the activation goes to its
            // enabled popup, unless that is the window now leaving.
            if (!IsDisabled(*owner)) return owner->handle;
            if (HWND popup = EnabledPopupOf(owner->handle); popup && popup != leaving) return popup;
        }
    }
    for (HWND h : TopLevelsFrontToBack())
        if (h != leaving && CanBeActivated(h, leaving)) return h;
    return nullptr;
}

}  // namespace

// Takes the last shown window in the list that has this owner. If that one is disabled, the search
// goes on from it: with A owning a disabled B and B owning an enabled C, the answer for A is C.
// Null when the chain ends at a disabled window.
HWND EnabledPopupOf(HWND owner) {
    HWND found;
    const std::vector<HWND>& tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend() && !found; ++it) {
        Window* w = LookupWindow(*it);
        if (w != nullptr && w->owner == owner && IsShown(*w) && !w->destroying) found = *it;
    }
    if (!found) return nullptr;
    return IsDisabled(*LookupWindow(found)) ? EnabledPopupOf(found) : found;
}

// False means the window cannot be activated or the old one refused to give way. True does not
// promise that it is active now, as a handler may have passed the activation on.
bool ActivateWindow(HWND window, WPARAM how, HWND focusTarget) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsChildWindow(*w) || IsStandIn(*w)) return false;
    // No activation messages are repeated for the active window; at most the focus moves inside
    // it.
    if (Live(active) == window) {
        if (focusTarget && IsSelfOrDescendant(window, focusTarget)) ChangeFocus(focusTarget);
        return true;
    }
    HWND old = Live(active);
    if (old) {
        // A shown window that will not be shown inactive keeps the activation.
        if (SendMessage(old, WM_NCACTIVATE, 0, OtherWindow(window)) == 0 && IsWindow(old) &&
            !LookupWindow(old)->destroying && IsShown(*LookupWindow(old)))
            return false;
        // Cleared before WM_ACTIVATE, so the old window's handler already finds none of the
        // program's windows active.
        active = nullptr;
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, OtherWindow(window));
    }
    // The handlers of the old window may have destroyed the new one.
    if (!IsWindow(window)) return false;
    // WM_ACTIVATEAPP comes before the window's own activation messages.
    if (!appActive) TellApp(true);
    active = window;
    lastActive = window;
    RaiseTopLevel(window);
    SendMessage(window, WM_NCACTIVATE, 1, OtherWindow(old));
    SendMessage(window, WM_ACTIVATE, how, OtherWindow(old));
    // A handler activated something else; the focus and the native window are then that
    // activation's business.
    if (Live(active) != window) return true;
    // A requested target comes first. Otherwise the window takes the focus only if its WM_ACTIVATE
    // handler has not already put it somewhere inside.
    if (focusTarget && IsSelfOrDescendant(window, focusTarget))
        ChangeFocus(focusTarget);
    else if (!IsSelfOrDescendant(window, Live(focus)))
        ChangeFocus(window);
    // A hidden window gets no native activation here; ShowWindow makes up for it when the window
    // appears.
    if (Window* now = LookupWindow(window); now != nullptr && IsShown(*now) && now->native != 0)
        CurrentBackend().Activate(now->native);
    return true;
}

// Run after the window has been hidden, so that ActivateWindow does not let it veto the change
// through WM_NCACTIVATE.
void MoveActivationOff(HWND window) {
    if (capture && IsSelfOrDescendant(window, capture)) capture = nullptr;
    if (Live(active) == window) {
        HWND next = NextActive(window);
        if (next) {
            ActivateWindow(next, WA_ACTIVE, nullptr);
        }
        // Reached both when there was no successor and when the successor did not take the
        // activation.
        if (Live(active) == window) {
            // Nothing else can take it: the program keeps no active window.
            SendMessage(window, WM_NCACTIVATE, 0, 0);
            active = nullptr;
            SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
            if (IsSelfOrDescendant(window, Live(focus))) ChangeFocus(nullptr);
            lastActive = nullptr;
            appActive = false;
        }
    }
    // Covers a child that goes away with the focus in it while its top-level window stays active:
    // the parent gets the focus if it is shown and not going itself.
    HWND f = Live(focus);
    if (f && IsSelfOrDescendant(window, f)) {
        Window* w = LookupWindow(window);
        HWND parent = w != nullptr && IsChildWindow(*w) ? w->parent : nullptr;
        Window* p = LookupWindow(parent);
        ChangeFocus(p != nullptr && !p->destroying && IsShown(*p) ? parent : nullptr);
    }
    if (lastActive == window) lastActive = nullptr;
}

void HandleNativeFocus(NativeWindow native, bool gained) {
    HWND top = WindowFromNative(native);
    if (gained) {
        if (!appActive) TellApp(true);
        // A native window that matches none of ours falls back to the one last active.
        HWND target = top ? top : Live(lastActive);
        // A window disabled by a modal popup hands the keyboard to that popup.
        if (Window* t = LookupWindow(target); t != nullptr && IsDisabled(*t)) target = EnabledPopupOf(target);
        if (target && Live(active) != target) ActivateWindow(target, WA_ACTIVE, nullptr);
        return;
    }
    if (!appActive) return;
    // When the keyboard passes from A to B, the loss for A may arrive after B is active; acting on
    // it would deactivate B.
    if (top && Live(active) && top != Live(active)) return;  // stale: another of ours is active
    TellApp(false);
    HWND old = Live(active);
    if (!old) return;
    if (SendMessage(old, WM_NCACTIVATE, 0, 0) == 0) return;  // stays shown active
    if (!IsWindow(old)) return;
    // Remembered so that a later gain of the keyboard can restore it.
    lastActive = old;
    active = nullptr;
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    ChangeFocus(nullptr);
}

HWND CaptureWindow() { return Live(capture); }

HWND OwnActiveWindow() { return Live(active); }

// Forgets everything without sending a message.
void ResetFocusState() {
    active = focus = capture = lastActive = nullptr;
    appActive = false;
}

}  // namespace platform

using namespace platform;

HWND SetFocus(HWND window) {
    HWND old = Live(focus);
    if (!window) {
        ChangeFocus(nullptr);
        return old;
    }
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w) || IsDisabled(*w)) return nullptr;
    HWND top = TopLevelOf(window);
    if (Live(active) != top) {
        // ActivateWindow sets the focus as its last steps, so it is handed the target instead of a
        // second call being made.
        if (!ActivateWindow(top, WA_ACTIVE, window)) return nullptr;
    } else {
        ChangeFocus(window);
    }
    return old;
}

HWND GetFocus() { return Live(focus); }

// While none of the program's windows is active, another program's is; the
// host may tell which, and a stand-in record names it.
HWND GetActiveWindow() {
    if (HWND own = Live(active)) return own;
    return ForeignWindowFor(CurrentBackend().ForeignActiveWindow());
}

// The window active before is read first, as activation overwrites it. Null can mean refusal or
// that none was active.
HWND SetActiveWindow(HWND window) {
    HWND old = Live(active);
    Window* w = LookupWindow(window);
    if (w == nullptr || IsChildWindow(*w) || IsStandIn(*w)) return nullptr;
    if (!ActivateWindow(window, WA_ACTIVE, nullptr)) return nullptr;
    return old;
}

HWND SetCapture(HWND window) {
    HWND old = Live(capture);
    // A dead or null handle leaves no capture at all.
    capture = Live(window);
    return old;
}

void ReleaseCapture() { capture = nullptr; }

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE is sent
// only on a real change.
BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w)) return false;
    bool wasDisabled = IsDisabled(*w);
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(window, WM_ENABLE, 1, 0);
    } else if (!enable && !wasDisabled) {
        // The bit is set before the focus leaves, so handlers of WM_KILLFOCUS already see the
        // window disabled.
        w->style |= WS_DISABLED;
        if (IsSelfOrDescendant(window, Live(focus))) ChangeFocus(nullptr);
        if (IsSelfOrDescendant(window, Live(capture))) capture = nullptr;
        SendMessage(window, WM_ENABLE, 0, 0);
    }
    return wasDisabled;
}

// An unknown handle counts as not enabled.
BOOL IsWindowEnabled(HWND window) {
    Window* w = LookupWindow(window);
    return w != nullptr && !IsDisabled(*w);
}
