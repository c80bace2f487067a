// What the saver's defence asks that only the backend knows: where the saver
// and its dialogs belong, which windows are the program's, what else stays
// on top, and where the pointer is.
#include "platform/x11/x11_backend.h"
#include "platform/x11_hold/x11_defence_xlib.h"

namespace x11 {

class X11Backend::DefenceLink final : public XlibDefenceRequests {
public:
    explicit DefenceLink(X11Backend& backend)
        : XlibDefenceRequests(backend.display_, backend.root_), backend_(backend) {}

    std::uint32_t Now() override { return backend_.Now(); }

    // The core pair is all that the saver grabs: one round trip for both.
    GrabAnswers GrabInput(Window saver) override { return CoreGrabsTogether(saver); }

    // All of the screen.
    WindowBox SaverPlace() override {
        const platform::Rect place = backend_.logical_.map.RootOf(backend_.logical_.desktop);
        return {place.left, place.top, place.Width(), place.Height()};
    }

    void PutBack(Window window) override {
        const WindowState* state = backend_.Find(window);
        if (state == nullptr) return;
        int x = 0, y = 0;
        if (backend_.Find(state->parent) != nullptr) {
            const platform::Rect placed = backend_.NativeRectOf(*state);
            x = placed.left;
            y = placed.top;
        }
        XReparentWindow(display_, window, state->parent, x, y);
    }

    // While the pointer is grabbed, its events tell where it is.
    void PointerTaken() override { backend_.pointer_ = backend_.QueryPointer(); }

    void Raise(Window) override { backend_.KeepSaverOnTop(); }
    bool IsProgramWindow(Window window) override { return backend_.Find(window) != nullptr; }
    bool SaverCoveredOnPurpose() override { return backend_.OwnDialogBesideSaver(); }

private:
    X11Backend& backend_;
};

// Here, where the link is whole.
X11Backend::X11Backend() = default;
X11Backend::~X11Backend() { Close(); }

void X11Backend::OpenDefence() {
    defenceRequests_ = std::make_unique<DefenceLink>(*this);
    defence_.emplace(*defenceRequests_, root_, defenceRequests_->ShapeEventBase());
}

void X11Backend::CloseDefence() {
    defence_.reset();
    defenceRequests_.reset();
}

void X11Backend::WatchSaverShape(Window saver) { defenceRequests_->WatchShape(saver); }

void X11Backend::PutBack(Window window) { defenceRequests_->PutBack(window); }

bool X11Backend::MayShow(Window window) const {
    if (HeldSaver()) {
        // the holder's grabs decide for the dialogs inside its window
        auto found = windows_.find(window);
        return found == windows_.end() || found->second.parent != saver_ || heldGrabs_;
    }
    return !defence_ || defence_->MayShow(window);
}

}  // namespace x11
