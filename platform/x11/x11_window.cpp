#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_backend.h"
#include "platform/x11_hold/x11_idle_machinery.h"

namespace x11 {
namespace {

constexpr long kInputEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask;
constexpr long kWindowEvents = kInputEvents | ExposureMask | FocusChangeMask | StructureNotifyMask;
// The least a resizable window may shrink to: its frame and a line of text,
// in logical pixels.
constexpr int kMinResizableWidth = 160;
constexpr int kMinResizableHeight = 100;

// Grabs fail while another program holds them, or before the window is on
// the screen; such moments pass quickly.
constexpr int kGrabAttempts = 21;

constexpr platform::Color kSaverBackground = 0x000000;
constexpr platform::Color kDialogBackground = 0xFFFFFF;  // the dialogs' face, until they paint

// The text as ISO 8859-1, the encoding of a STRING property; false when it
// holds a character outside it or is not UTF-8.
bool Utf8ToLatin1(const std::string& utf8, std::string* latin1) {
    latin1->clear();
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1->push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            unsigned char next = static_cast<unsigned char>(utf8[++i]);
            latin1->push_back(static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

X11Backend::WindowState* X11Backend::Find(Window window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

platform::NativeWindow X11Backend::CreateWindow(const platform::WindowSpec& spec) {
    if (display_ == nullptr) return 0;
    if (spec.role == platform::WindowRole::Saver && embedded_.Active()) return CreateEmbeddedSaver(spec);
    if (spec.role == platform::WindowRole::Saver && HeldSaver()) return AdoptHeldSaver(spec);
    // A dialog over the shown saver is its child. One made before the saver
    // is on the screen (a failure while it is created) is a window of its own.
    const WindowState* saver = Find(saver_);
    const bool overSaver =
        spec.role == platform::WindowRole::OverSaver && saver != nullptr && saver->wantShown;
    const Window parent = overSaver ? saver_ : root_;
    WindowState state;
    state.role = spec.role;
    state.bounds = spec.bounds;
    state.parent = parent;
    state.ownFrame = spec.ownFrame;
    state.resizable = spec.resizable;
    const platform::Rect placed = NativeRectOf(state);

    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
    attributes.background_pixel =
        PixelOf(spec.role == platform::WindowRole::Saver ? kSaverBackground : kDialogBackground);
    attributes.event_mask = kWindowEvents;
    // The saver and its dialogs hear of every change inside them, and no
    // other client may map or move a window there.
    if (spec.role == platform::WindowRole::Saver) attributes.event_mask |= VisibilityChangeMask;
    if (spec.role == platform::WindowRole::Saver || overSaver) {
        attributes.event_mask |= SubstructureNotifyMask | SubstructureRedirectMask;
    }
    // Inside the holder's window, which redirects the requests of every
    // other client, the dialogs map and move themselves.
    if (spec.role != platform::WindowRole::Managed && (parent == root_ || HeldSaver())) {
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    // A dialog over the saver would otherwise inherit its blank cursor.
    Cursor cursor = spec.hideCursor ? BlankCursor() : overSaver ? ArrowCursor() : None;
    if (cursor != None) {
        attributes.cursor = cursor;
        mask |= CWCursor;
    }
    Window window = XCreateWindow(display_, parent, placed.left, placed.top,
                                  static_cast<unsigned>(placed.Width()),
                                  static_cast<unsigned>(placed.Height()), 0, CopyFromParent,
                                  InputOutput, CopyFromParent, mask, &attributes);
    if (window == 0) return 0;
    if (overSaver && HeldSaver()) ClaimForHolder(window);

    SetNames(window, spec.title);
    char resName[] = "scurrimps";
    char saverClass[] = "WindowsScreenSaverClass";
    char programClass[] = "Scurrimps";
    XClassHint classHint{resName,
                         spec.role == platform::WindowRole::Saver ? saverClass : programClass};
    XSetClassHint(display_, window, &classHint);
    if (parent == root_) {
        XSetWMProtocols(display_, window, &atoms_.wmDeleteWindow, 1);
        long pid = getpid();
        XChangeProperty(display_, window, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
    }
    if (spec.role == platform::WindowRole::Managed) SetManagedHints(window, spec, placed);
    windows_[window] = state;
    if (spec.role == platform::WindowRole::Saver) {
        saver_ = window;
        defence_->SetSaver(window);
        WatchSaverShape(window);
    } else if (overSaver) {
        defence_->AddDialog(window);
    }
    return static_cast<platform::NativeWindow>(window);
}

void X11Backend::SetNames(Window window, const std::string& utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const int length = static_cast<int>(utf8.size());
    XChangeProperty(display_, window, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace, bytes,
                    length);
    std::string latin1;
    if (Utf8ToLatin1(utf8, &latin1)) {
        XChangeProperty(display_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()),
                        static_cast<int>(latin1.size()));
    } else {
        XChangeProperty(display_, window, XA_WM_NAME, atoms_.utf8String, 8, PropModeReplace, bytes,
                        length);
    }
}

void X11Backend::SetManagedHints(Window window, const platform::WindowSpec& spec,
                                 platform::Rect placed) {
    SetSizeHints(window, placed, spec.resizable);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, window, &hints);
    if (spec.transientFor != 0) XSetTransientForHint(display_, window, spec.transientFor);
    Atom dialog = atoms_.netWmWindowTypeDialog;
    XChangeProperty(display_, window, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    // A dialog frame: title, border and window menu; it can be moved and
    // closed, and resized only when it says so; never minimised or maximised.
    // One that draws its own frame asks for no second one, should a window
    // manager start later.
    enum : long { kFunctions = 1, kDecorations = 2 };
    enum : long { kResize = 2, kMove = 4, kClose = 32 };
    enum : long { kBorder = 2, kResizeHandle = 4, kTitle = 8, kMenu = 16 };
    const long decorations =
        spec.ownFrame ? 0 : kBorder | kTitle | kMenu | (spec.resizable ? long{kResizeHandle} : 0L);
    const long functions = kMove | kClose | (spec.resizable ? long{kResize} : 0L);
    long motifHints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
    XChangeProperty(display_, window, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motifHints), 5);
}

// Dialogs keep the size their template gives them; a resizable window only
// asks for room for its frame and a line. A window manager places them
// itself, on the monitor it sees fit and owned ones over their owner;
// without one they stay where the program put them.
void X11Backend::SetSizeHints(Window window, platform::Rect bounds, bool resizable) {
    XSizeHints hints{};
    hints.flags = USSize | PSize | PMinSize | (resizable ? 0 : PMaxSize);
    if (!WindowManagerRunning()) hints.flags |= USPosition | PPosition;
    hints.x = bounds.left;
    hints.y = bounds.top;
    hints.width = hints.max_width = std::max(1, bounds.Width());
    hints.height = hints.max_height = std::max(1, bounds.Height());  // unused when resizable
    const ScreenMap& map = logical_.map;
    hints.min_width = resizable ? std::min(hints.width, map.ToScreen(kMinResizableWidth)) : hints.width;
    hints.min_height = resizable ? std::min(hints.height, map.ToScreen(kMinResizableHeight)) : hints.height;
    XSetWMNormalHints(display_, window, &hints);
}

void X11Backend::DestroyWindow(platform::NativeWindow native) {
    const Window window = native;
    if (display_ == nullptr || Find(window) == nullptr) return;
    if (window == saver_ && HeldSaver()) {
        // The holder's window stays; the dialogs in it are ours to destroy.
        std::vector<Window> children;
        for (const auto& [id, state] : windows_) {
            if (state.parent == window) children.push_back(id);
        }
        for (Window child : children) {
            Forget(child);
            XDestroyWindow(display_, child);
        }
        Forget(window);
        XFlush(display_);
        heldSaverClosed_ = true;
        return;
    }
    if (window == saver_) {
        ReleaseInput();
        WatchOtherWindows(false);
        // Its dialogs go with it.
        std::vector<Window> children;
        for (const auto& [id, state] : windows_) {
            if (state.parent == window) children.push_back(id);
        }
        for (Window child : children) Forget(child);
        saver_ = 0;
    }
    Forget(window);
    XDestroyWindow(display_, window);
}

// Drops what the backend keeps for a window, while the window still exists.
void X11Backend::Forget(Window window) {
    WindowState* state = Find(window);
    if (state == nullptr) return;
    drawing_.ForgetWindow(window);
    windows_.erase(window);
    if (lastDrawn_ == window) lastDrawn_ = 0;
    defence_->Forget(window);
    if (active_ == window) active_ = 0;
    if (focused_ == window) focused_ = 0;
    if (saver_ == window) saver_ = 0;
}

void X11Backend::ShowWindow(platform::NativeWindow native, bool visible) {
    const Window window = native;
    WindowState* state = display_ != nullptr ? Find(window) : nullptr;
    if (state == nullptr || state->wantShown == visible) return;
    if (window == embedded_.Saver()) {
        ShowEmbeddedSaver(visible);
        return;
    }
    if (window == saver_ && HeldSaver()) {
        state->wantShown = visible;  // the holder shows it
        return;
    }
    state->wantShown = visible;
    if (window == saver_) {
        defence_->SetShown(visible);
    } else {
        defence_->SetDialogShown(window, visible);
    }
    if (visible) {
        if (MayShow(window)) XMapRaised(display_, window);
        if (window == saver_) {
            KeepSaverOnTop();
            XSync(display_, False);
            WatchOtherWindows(true);
            defence_->TakeInput(kGrabAttempts);
        }
    } else {
        if (window == saver_) {
            ReleaseInput();
            WatchOtherWindows(false);
        }
        XUnmapWindow(display_, window);
        state->viewable = false;
    }
}

void X11Backend::MoveWindow(platform::NativeWindow native, platform::Rect bounds) {
    const Window window = native;
    WindowState* state = display_ != nullptr ? Find(window) : nullptr;
    if (state == nullptr) return;
    state->bounds = bounds;
    if (window == saver_ && HeldSaver()) return;  // the holder keeps it on the whole screen
    const platform::Rect placed = NativeRectOf(*state);
    if (state->role == platform::WindowRole::Managed) SetSizeHints(window, placed, state->resizable);
    XMoveResizeWindow(display_, window, placed.left, placed.top,
                      static_cast<unsigned>(placed.Width()), static_cast<unsigned>(placed.Height()));
}

void X11Backend::SetTitle(platform::NativeWindow native, const std::string& title) {
    if (display_ != nullptr && Find(native) != nullptr) SetNames(native, title);
}

void X11Backend::Activate(platform::NativeWindow native) {
    const Window window = native;
    WindowState* state = display_ != nullptr ? Find(window) : nullptr;
    // In embedded mode the keyboard and the stacking are the framework's.
    if (state == nullptr || window == embedded_.Saver()) return;
    active_ = window;
    if (window != saver_) {
        XRaiseWindow(display_, window);
    } else if (!HeldSaver()) {
        KeepSaverOnTop();
    }
    // Over the saver the keyboard grab already brings every key here; the
    // focus is needed only where no grab is held.
    if (state->role != platform::WindowRole::Managed && (defence_->HoldsKeyboard() || HeldSaver())) return;
    const WindowState* parent = Find(state->parent);
    const bool viewable = state->viewable && (parent == nullptr || parent->viewable);
    if (viewable) {
        GiveFocus(window);
    } else {
        state->focusPending = true;
    }
}

void X11Backend::GiveFocus(Window window) {
    WindowState* state = Find(window);
    if (state == nullptr) return;
    state->focusPending = false;
    if (focused_ == window) return;
    if (state->role == platform::WindowRole::Managed && WindowManagerRunning()) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = atoms_.netActiveWindow;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 1;  // asked for by an application
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
    }
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
}

void X11Backend::ReleaseInput() { defence_->ReleaseInput(); }

bool X11Backend::InputGrabbed(platform::NativeWindow saver) {
    if (HeldSaver()) return saver != 0 && saver == saver_ && heldGrabs_;
    return saver != 0 && saver == saver_ && defence_->HoldsInput();
}

// While the saver is shown, every other window that appears or moves up is
// a reason to raise the saver again.
void X11Backend::WatchOtherWindows(bool watch) {
    if (watch == watchingOthers_) return;
    watchingOthers_ = watch;
    XSelectInput(display_, root_, StructureNotifyMask | (watch ? SubstructureNotifyMask : 0));
}

bool X11Backend::IsDialogBesideSaver(const WindowState& state) const {
    return state.role == platform::WindowRole::OverSaver && state.parent == root_ && state.wantShown;
}

bool X11Backend::OwnDialogBesideSaver() const {
    for (const auto& [id, state] : windows_) {
        if (IsDialogBesideSaver(state)) return true;
    }
    return false;
}

// Above everything but the program's own dialogs that are not its children.
void X11Backend::KeepSaverOnTop() {
    const WindowState* saver = Find(saver_);
    if (saver == nullptr || !saver->wantShown) return;
    XRaiseWindow(display_, saver_);
    for (const auto& [id, state] : windows_) {
        if (IsDialogBesideSaver(state)) XRaiseWindow(display_, id);
    }
}

// Only a window manager keeps _NET_ACTIVE_WINDOW up to date; without one it
// may name a window long gone.
platform::NativeWindow X11Backend::ForeignActiveWindow() {
    if (display_ == nullptr || !WindowManagerRunning()) return 0;
    const Window active = WindowPropertyOf(root_, atoms_.netActiveWindow);
    if (active == 0 || Find(active) != nullptr || !WindowExists(active)) return 0;
    return static_cast<platform::NativeWindow>(active);
}

// The desktop's idle machinery is told once the saver covers the screen.
void X11Backend::SaverShown(platform::NativeWindow /*saver*/) {
    if (display_ == nullptr || HeldSaver()) return;  // the holder did it
    TellIdleMachineryCovered(display_);
}

}  // namespace x11
