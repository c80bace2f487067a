#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <vector>

#include "platform/constants.h"
#include "platform/x11/x11_backend.h"
#include "platform/keys/keysym_keys.h"
#include "platform/x11/x11_key_repeat.h"

namespace x11 {

bool X11Backend::Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) {
    if (display_ == nullptr || embedded_.Gone()) return false;
    defence_->Tick();
    TellHeldBackErrors();
    // XPending sends what is buffered before it looks for events.
    bool delivered = DeliverQueued(sink);
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {holder_.Descriptor(), POLLIN, 0}};
    // records read with the greeting wake no poll: the press that the
    // holder passed on from a module that hung comes with it
    if (HeldSaver() && (holder_.HasRecord() || poll(&fds[1], 1, 0) > 0)) {
        ServeHolder(sink);
        delivered = true;
    }
    if (delivered) return display_ != nullptr && !embedded_.Gone();
    int timeout = -1;
    if (deadline) {
        const auto left = static_cast<std::int32_t>(*deadline - Now());
        if (left <= 0) return true;
        timeout = left;
    }
    timeout = defence_->Timeout(timeout);
    // the connection, the holder's channel of a module process, and the
    // descriptors the core watches
    std::vector<pollfd> polled{pollfd{ConnectionNumber(display_), POLLIN, 0}};
    if (HeldSaver()) polled.push_back(pollfd{holder_.Descriptor(), POLLIN, 0});
    const std::size_t watchedFrom = polled.size();
    for (int fd : platform::WatchedDescriptors()) polled.push_back(pollfd{fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), timeout) > 0) {
        for (std::size_t i = watchedFrom; i < polled.size(); ++i)
            if (polled[i].revents != 0) sink.OnDescriptorReady(polled[i].fd);
        // A timeout brought nothing new to read: the queue was empty before it.
        if (polled[0].revents != 0) DeliverQueued(sink);
        if (HeldSaver() && polled[1].revents != 0 && display_ != nullptr) ServeHolder(sink);
    }
    return display_ != nullptr && !embedded_.Gone();
}

// Only the events there are now: a stream of new ones must not keep the
// core from its timers.
bool X11Backend::DeliverQueued(platform::EventSink& sink) {
    int count = XPending(display_);
    const bool delivered = count > 0;
    while (count-- > 0 && display_ != nullptr && XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Dispatch(event, sink);
    }
    if (display_ != nullptr) defence_->CoverIfDue();
    return delivered;
}

void X11Backend::Dispatch(XEvent& event, platform::EventSink& sink) {
    if (event.xany.send_event && !TakesSentEvent(event)) return;
    if (defence_->DefendAgainst(event)) return;
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (embedded_.IsFrameworkEvent(event)) {
        DispatchFrameworkEvent(event, sink);
        return;
    }
    if (IsScreenChange(event)) {
        XRRUpdateConfiguration(&event);
        FollowScreen(sink);
        return;
    }
    if (event.xany.window == root_) {
        DispatchRootEvent(event, sink);
        return;
    }
    WindowState* state = Find(event.xany.window);
    if (state == nullptr) return;

    switch (event.type) {
    case KeyPress:
    case KeyRelease: DispatchKey(event.xkey, sink); break;
    case ButtonPress:
    case ButtonRelease: DispatchButton(event.xbutton, sink); break;
    case MotionNotify: DispatchMotion(event.xmotion, sink); break;
    case Expose: DispatchExpose(event.xexpose, sink); break;
    case FocusIn:
    case FocusOut: DispatchFocus(event.xfocus, sink); break;
    case ClientMessage: DispatchClientMessage(event.xclient, sink); break;
    case MapNotify: DispatchMap(event.xany.window, *state); break;
    case UnmapNotify: DispatchUnmap(event.xunmap.window, *state); break;
    case ReparentNotify: DispatchReparent(event.xreparent, *state); break;
    case DestroyNotify: DispatchDestroy(event.xany.window, sink); break;
    case ConfigureNotify: DispatchConfigure(event.xconfigure, *state, sink); break;
    default: break;
    }
}

// Any client may send any event to any window: sent keys would type into
// the lock, and sent structure events would mislead the saver about its own
// window. Only a window manager's requests to ordinary windows come this
// way by nature (its close button is a sent message).
bool X11Backend::TakesSentEvent(const XEvent& event) {
    if (event.type != ClientMessage) return false;
    const WindowState* state = Find(event.xclient.window);
    return state != nullptr && state->role == platform::WindowRole::Managed;
}

void X11Backend::DispatchButton(const XButtonEvent& button, platform::EventSink& sink) {
    pointer_ = {button.x_root, button.y_root};
    sink.OnButton(button.window, keys::PlatformButtonOf(button.button), button.type == ButtonPress,
                  ScreenPointOf(button.window, button.x, button.y, button.x_root, button.y_root));
}

// The core keeps only the latest of a run of movements.
void X11Backend::DispatchMotion(const XMotionEvent& motion, platform::EventSink& sink) {
    pointer_ = {motion.x_root, motion.y_root};
    sink.OnMotion(motion.window, ScreenPointOf(motion.window, motion.x, motion.y, motion.x_root, motion.y_root));
}

void X11Backend::DispatchExpose(const XExposeEvent& expose, platform::EventSink& sink) {
    sink.OnExpose(expose.window, logical_.map.Covering({expose.x, expose.y, expose.x + expose.width,
                                                        expose.y + expose.height}));
}

void X11Backend::DispatchFocus(const XFocusChangeEvent& focus, platform::EventSink& sink) {
    // Grabs and the focus moving within one window tree are not a change of
    // the active window.
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return;
    if (focus.detail == NotifyInferior || focus.detail == NotifyPointer ||
        focus.detail == NotifyPointerRoot || focus.detail == NotifyDetailNone) {
        return;
    }
    const bool gained = focus.type == FocusIn;
    if (gained) {
        focused_ = focus.window;
    } else if (focused_ == focus.window) {
        focused_ = 0;
    }
    sink.OnFocus(focus.window, gained);
}

void X11Backend::DispatchClientMessage(const XClientMessageEvent& message, platform::EventSink& sink) {
    if (message.message_type == atoms_.wmProtocols && message.format == 32 &&
        static_cast<Atom>(message.data.l[0]) == atoms_.wmDeleteWindow) {
        sink.OnCloseRequest(message.window);
    }
}

void X11Backend::DispatchMap(Window window, WindowState& state) {
    state.viewable = true;
    if (state.focusPending) GiveFocus(window);
}

// Another client moved a dialog of the lock out of the holder's window:
// it goes back where it was placed, and shows there.
void X11Backend::DispatchReparent(const XReparentEvent& reparent, const WindowState& state) {
    if (!HeldSaver() || state.parent != saver_ || reparent.parent == saver_) return;
    PutBack(reparent.window);
    if (state.wantShown && heldGrabs_) XMapRaised(display_, reparent.window);
}

void X11Backend::DispatchUnmap(Window window, WindowState& state) {
    state.viewable = false;
    // Another client hid a dialog of the lock that is to show: it shows
    // again, or the keys would go on into a prompt that no one sees.
    if (HeldSaver() && state.parent == saver_ && state.wantShown && heldGrabs_) XMapRaised(display_, window);
}

// Only the size of a resizable window is news: where a window manager put a
// frame is its own business (see ScreenPointOf).
void X11Backend::DispatchConfigure(const XConfigureEvent& configure, WindowState& state,
                                   platform::EventSink& sink) {
    if (!state.resizable) return;
    const platform::Size size{logical_.map.ToLogical(configure.width), logical_.map.ToLogical(configure.height)};
    if (size.width == state.bounds.Width() && size.height == state.bounds.Height()) return;
    state.bounds.right = state.bounds.left + size.width;
    state.bounds.bottom = state.bounds.top + size.height;
    sink.OnResize(configure.window, size);
}

void X11Backend::DispatchDestroy(Window window, platform::EventSink& sink) {
    // Destroyed by another program; nothing more may be asked of it.
    if (window == saver_ && HeldSaver()) EndHeldModule(nullptr);
    if (window == saver_) {
        defence_->SaverDestroyed();
        WatchOtherWindows(false);
    }
    Forget(window);
    sink.OnWindowLost(window);
}

// The root's children are the defence's; the root's own size is the screen's.
void X11Backend::DispatchRootEvent(const XEvent& event, platform::EventSink& sink) {
    if (event.type == ConfigureNotify && event.xconfigure.window == root_) FollowScreen(sink);
}

void X11Backend::DispatchKey(XKeyEvent& key, platform::EventSink& sink) {
    pointer_ = {key.x_root, key.y_root};
    const bool down = key.type == KeyPress;
    // (a holder folds the repeats before it sends the keys on)
    if (!down && !HeldSaver() && IsRepeatedKey(key)) return;

    char text[8];
    KeySym effective = NoSymbol;
    XLookupString(&key, text, sizeof text, &effective, nullptr);
    platform::KeyEvent event;
    event.virtualKey = keys::MessageVirtualKeyOf(XLookupKeysym(&key, 0), XLookupKeysym(&key, 1), effective);
    event.down = down;
    // The state is the one before this event; a modifier counts from its own press on.
    event.shift = event.virtualKey == VK_SHIFT ? down : (key.state & ShiftMask) != 0;
    event.control = event.virtualKey == VK_CONTROL ? down : (key.state & ControlMask) != 0;
    event.alt = event.virtualKey == VK_MENU ? down : (key.state & Mod1Mask) != 0;
    event.ansiChar = keys::Windows1252Of(effective, event.control);
    event.character = keys::CharacterOf(effective, event.control);
    const unsigned code = key.keycode & 0xFF;
    event.autoRepeat = down && keyDown_[code];
    keyDown_[code] = down;

    // Over the saver the grab brings every key to the saver window; it belongs
    // to the window that the core made active.
    Window target = key.window;
    const WindowState* state = Find(target);
    const WindowState* active = Find(active_);
    if (state != nullptr && state->role != platform::WindowRole::Managed && active != nullptr &&
        active->role != platform::WindowRole::Managed) {
        target = active_;
    }
    sink.OnKey(target, event);
}

bool X11Backend::IsRepeatedKey(const XKeyEvent& release) {
    if (XEventsQueued(display_, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display_, &next);
    return IsRepeatPair(release, next);
}

platform::Point X11Backend::ScreenPointOf(Window window, int x, int y, int rootX, int rootY) {
    // Relative to where the core placed the window, so that a window manager
    // moving a dialog does not shift its clicks. A window that draws its own
    // frame is where the core put it, unless a move of it is still on its way
    // to the server: the root position is right even then.
    const WindowState* state = Find(window);
    if (state == nullptr || state->ownFrame) return logical_.map.LogicalOfRoot({rootX, rootY});
    return {state->bounds.left + logical_.map.ToLogical(x), state->bounds.top + logical_.map.ToLogical(y)};
}

}  // namespace x11
