// A lock's module process. Its holder made the saver window, shows it and
// holds both grabs; this process draws in that window, puts its dialogs
// inside it, and gets the input over the channel, since the grabs bring it
// to the holder alone. It neither moves, raises, maps nor grabs: all of
// that, and the defence, is the holder's. Each window of its own is named
// to the holder before it is shown, or the holder would cover it as
// another client's; only this channel can name one.
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/x11/x11_backend.h"
#include "platform/keys/keysym_keys.h"

namespace x11 {
namespace {

// The module process ends with this when its holder, its channel or its
// window is gone: the holder, if it still runs, starts it again.
constexpr int kExitHolderLost = 4;

}  // namespace

bool X11Backend::UseHeldSaver(Window saver, int channel) {
    if (display_ == nullptr || saver == 0 || !holder_.Open(channel)) return false;
    QuietErrorsAbout(saver);
    heldGrabs_ = holder_.Greeting().grabsHeld;
    saver_ = saver;
    return true;
}

// The saver window as the core asks for it: the holder's, already shown.
platform::NativeWindow X11Backend::AdoptHeldSaver(const platform::WindowSpec& spec) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    XChangeWindowAttributes(display_, saver_, CWEventMask, &attributes);
    WindowState state;
    state.role = spec.role;
    state.bounds = logical_.desktop;
    state.parent = root_;
    state.viewable = true;
    windows_[saver_] = state;
    pointer_ = QueryPointer();
    XSync(display_, False);  // a window already gone says so now, as a DestroyNotify would not
    if (!WindowExists(saver_)) EndHeldModule(nullptr);
    return static_cast<platform::NativeWindow>(saver_);
}

int X11Backend::FinishHeldModule(int exitCode) {
    if (exitCode != 0 || !heldSaverClosed_) return exitCode == 0 ? kExitHolderLost : exitCode;
    if (display_ != nullptr) XSync(display_, False);  // the dialogs are gone before the holder goes
    holder_.Tell(ModuleRecord{ToHolder::Unlocked, 0});
    return 0;
}

void X11Backend::ClaimForHolder(Window window) {
    // made on the server before the holder asks about it
    XSync(display_, False);
    if (!holder_.Tell(ModuleRecord{ToHolder::OwnWindow, static_cast<std::uint32_t>(window)})) {
        EndHeldModule("the holder does not listen");
    }
}

void X11Backend::WrongAttemptRecorded(unsigned count) {
    if (HeldSaver()) holder_.Tell(ModuleRecord{ToHolder::WrongAttempt, count});
}

bool X11Backend::CarriedWrongAttempts(unsigned* count, std::uint32_t* sinceMs) {
    if (!HeldSaver() || holder_.Greeting().wrongAttempts == 0) return false;
    *count = holder_.Greeting().wrongAttempts;
    *sinceMs = holder_.Greeting().sinceWrongMs;
    return true;
}

// Everything the holder sent, and then how much has been read: the holder
// takes a module that stops reading for one that has stopped.
void X11Backend::ServeHolder(platform::EventSink& sink) {
    const char* over = holder_.Serve([&](const HolderRecord& record) { DeliverFromHolder(record, sink); });
    if (over != nullptr) EndHeldModule(over);
}

void X11Backend::DeliverFromHolder(const HolderRecord& record, platform::EventSink& sink) {
    switch (record.kind) {
    case ToModule::Hello: break;
    case ToModule::Grabs:
        if (record.grabsHeld != heldGrabs_) {
            heldGrabs_ = record.grabsHeld;
            ShowDialogsInHeldSaver(heldGrabs_);
        }
        break;
    case ToModule::Key: {
        // As the server would have reported it to the saver window, read
        // with this process's own keyboard map.
        XKeyEvent key{};
        key.type = record.down ? KeyPress : KeyRelease;
        key.display = display_;
        key.window = saver_;
        key.root = root_;
        key.x_root = pointer_.x;
        key.y_root = pointer_.y;
        key.state = record.state;
        key.keycode = record.keycode;
        key.same_screen = True;
        DispatchKey(key, sink);
        break;
    }
    case ToModule::Button: {
        pointer_ = {record.rootX, record.rootY};
        const platform::Point screen = logical_.map.LogicalOfRoot(pointer_);
        sink.OnButton(PointerTargetInHeldSaver(screen), keys::PlatformButtonOf(record.button), record.down, screen);
        break;
    }
    case ToModule::Motion: {
        pointer_ = {record.rootX, record.rootY};
        const platform::Point screen = logical_.map.LogicalOfRoot(pointer_);
        sink.OnMotion(PointerTargetInHeldSaver(screen), screen);
        break;
    }
    }
}

// The dialogs show only while the holder has both grabs.
void X11Backend::ShowDialogsInHeldSaver(bool shown) {
    for (const auto& [id, state] : windows_) {
        if (state.parent != saver_ || !state.wantShown) continue;
        if (shown) {
            XMapRaised(display_, id);
        } else {
            XUnmapWindow(display_, id);
        }
    }
    XFlush(display_);
}

// The saver, unless the point is over one of the dialogs inside it: then
// no window, and the core finds the one in front there.
Window X11Backend::PointerTargetInHeldSaver(platform::Point screen) {
    for (const auto& [id, state] : windows_) {
        const platform::Rect& r = state.bounds;
        if (state.parent == saver_ && state.viewable && screen.x >= r.left && screen.x < r.right &&
            screen.y >= r.top && screen.y < r.bottom) {
            return 0;
        }
    }
    return saver_;
}

void X11Backend::EndHeldModule(const char* why) {
    // the holder tells of its own window
    if (why != nullptr) std::fprintf(stderr, "scurrimps: %s\n", why);
    std::_Exit(kExitHolderLost);
}

}  // namespace x11
