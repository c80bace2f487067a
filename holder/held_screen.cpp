#include "holder/held_screen.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/x11_hold/x11_idle_machinery.h"
#include "platform/x11_hold/x11_plain_requests.h"

namespace {

// Grabs fail while another program holds them, or before the window is on
// the screen; such moments pass quickly.
constexpr int kGrabAttempts = 21;
// A display whose server still runs takes a new connection at once; one
// that refuses (every client slot taken) is asked again after a pause that
// doubles from the first to the longest.
constexpr int kFirstConnectPauseMs = 100;
constexpr int kLongestConnectPauseMs = 5000;
// A spare connection that could not be opened is asked for again this often.
constexpr std::uint32_t kSpareRetryMs = 1000;

constexpr long kSaverEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | StructureNotifyMask | SubstructureNotifyMask |
                              SubstructureRedirectMask | VisibilityChangeMask | FocusChangeMask;

// Other clients' windows come and go between a question and its answer; a
// lock goes on whatever the server refuses.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The holder's own windows at the root: the saver alone.
class HolderRequests final : public x11::XlibDefenceRequests {
public:
    HolderRequests(Display* display, Window root, const Window& saver, HeldMasters& masters)
        : XlibDefenceRequests(display, root), saver_(saver), masters_(masters) {}
    bool IsProgramWindow(Window window) override { return window == saver_; }
    bool SaverCoveredOnPurpose() override { return false; }

    // The input is held when every master device is: the core pair and the
    // others that XInput 2 made.
    bool GrabKeyboard(Window saver) override {
        const bool core = XlibDefenceRequests::GrabKeyboard(saver);
        return masters_.GrabKeyboards(saver) && core;
    }
    bool GrabPointer(Window saver) override {
        const bool core = XlibDefenceRequests::GrabPointer(saver);
        return masters_.GrabPointers(saver) && core;
    }
    void UngrabKeyboard() override {
        XlibDefenceRequests::UngrabKeyboard();
        masters_.UngrabKeyboards();
    }
    void UngrabPointer() override {
        XlibDefenceRequests::UngrabPointer();
        masters_.UngrabPointers();
    }

    void Trust(Window window) { trusted_.insert(window); }

    // The saver comes back on the screen at once, but the input may be
    // another client's now: the module's dialogs inside it are hidden first,
    // or a prompt would show until the module hears that the grabs are gone.
    // The module shows them again when they are back.
    void RestoreSaver(Window saver) override {
        std::set<Window> present;
        for (Window child : StackOf(saver)) {
            if (trusted_.count(child) == 0) continue;
            XUnmapWindow(display_, child);
            present.insert(child);
        }
        trusted_ = std::move(present);
        XlibDefenceRequests::RestoreSaver(saver);
    }

private:
    const Window& saver_;
    HeldMasters& masters_;
    std::set<Window> trusted_;  // the module's windows, as it named them
};

// The connection's end is told by ConnectionLost; the lock goes on.
int LetLostConnectionBe(Display*) { return 0; }

}  // namespace

HeldScreen::~HeldScreen() {
    defence_.reset();
    requests_.reset();
    masters_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool HeldScreen::Open() {
    authority_.Keep();
    display_ = authority_.OpenDisplay();
    if (display_ == nullptr) return false;
    lost_ = false;
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(LetLostConnectionBe);
    // Xlib would end the process: calls on the dead connection fail instead.
    XSetIOErrorExitHandler(display_, MarkLost, this);
    root_ = DefaultRootWindow(display_);
    if (!serverKnown_) {
        server_.Learn(display_);
        serverKnown_ = true;
    }
    // A held key comes as presses alone, so the module needs no look ahead.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    return true;
}

void HeldScreen::Prepare() {
    // Windows that go up over ours (the defence raises ours again), and the
    // screen's changes of size.
    XSelectInput(display_, root_, StructureNotifyMask | SubstructureNotifyMask);
    masters_.emplace(display_);
    requests_ = std::make_unique<HolderRequests>(display_, root_, saver_, *masters_);
    defence_.emplace(*requests_, root_, requests_->ShapeEventBase());
    blank_ = x11::CreateBlankCursor(display_, root_);
}

bool HeldScreen::Cover(bool inputMayBeTaken) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = attributes.border_pixel = BlackPixel(display_, screen);
    attributes.cursor = blank_;
    attributes.event_mask = kSaverEvents;
    saver_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen)),
                           static_cast<unsigned>(DisplayHeight(display_, screen)), 0, CopyFromParent,
                           InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWCursor | CWEventMask, &attributes);
    char resName[] = "scurrimps";
    char saverClass[] = "WindowsScreenSaverClass";
    XClassHint classHint{resName, saverClass};
    XSetClassHint(display_, saver_, &classHint);
    XStoreName(display_, saver_, "");
    long pid = getpid();
    XChangeProperty(display_, saver_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    requests_->WatchShape(saver_);
    defence_->SetSaver(saver_);
    notice_.Make(display_, saver_);
    defence_->AddDialog(notice_.Id());
    notice_.Show(inputMayBeTaken);  // shows with the window
    XMapRaised(display_, saver_);
    XSync(display_, False);
    defence_->SetShown(true);
    defence_->TakeInput(kGrabAttempts);
    FollowGrabs();
    XFlush(display_);
    return defence_->HoldsInput();
}

// The notice shows while another client has the keyboard or the mouse.
void HeldScreen::FollowGrabs() {
    if (defence_ && saver_ != 0) notice_.Show(!defence_->HoldsInput());
}

// A spare connection opened as soon as the server takes one, and again
// whenever one was used or lost.
void HeldScreen::KeepSpare() {
    if (spare_.Alive() || (spareAsked_ && Now() - spareAskedAt_ < kSpareRetryMs)) return;
    spareAsked_ = true;
    spareAskedAt_ = Now();
    spare_.Open(authority_.Descriptor() >= 0 ? authority_.CopyPath().c_str() : nullptr, server_);
}

bool HeldScreen::Reconnect() {
    // What the dead connection held, the server has freed.
    defence_.reset();
    requests_.reset();
    masters_.reset();
    XCloseDisplay(display_);
    display_ = nullptr;
    saver_ = 0;
    blank_ = 0;
    spareAsked_ = false;
    spare_.Cover();
    const std::string authority = authority_.Descriptor() >= 0 ? authority_.CopyPath() : std::string();
    for (int pause = kFirstConnectPauseMs;; pause = std::min(2 * pause, kLongestConnectPauseMs)) {
        if (Open()) {
            if (!server_.Same(display_)) {
                std::fputs("scurrimps: another X server runs on the lock's display now\n", stderr);
                XCloseDisplay(display_);
                display_ = nullptr;
                return false;
            }
            Prepare();
            spare_.Ungrab();  // for the new window to take them
            Cover(true);
            spare_.Uncover();
            TellCovered();
            return true;
        }
        if (!DisplayAnswers(XDisplayName(nullptr))) return false;
        // a slot may have come free for a new spare (on a remote display
        // only once the server is known to be the lock's again)
        if (server_.KnownByPeer() && !spare_.Alive() && spare_.Open(authority.c_str(), server_)) spare_.Cover();
        spare_.Keep(pause);
    }
}

void HeldScreen::TellCovered() { x11::TellIdleMachineryCovered(display_); }

void HeldScreen::Uncover() {
    defence_->ReleaseInput();
    defence_->SetSaver(0);
    XDestroyWindow(display_, saver_);
    saver_ = 0;
    XSync(display_, False);
}

// Its inside is watched like the saver's, for other clients' windows.
void HeldScreen::Trust(Window window) {
    static_cast<HolderRequests&>(*requests_).Trust(window);
    defence_->AddDialog(window);
    XSelectInput(display_, window, SubstructureNotifyMask);
    defence_->LookInsideSoon();  // for what another client put there before
    XFlush(display_);
}

void HeldScreen::Blacken() {
    if (saver_ != 0) XClearWindow(display_, saver_);
    XFlush(display_);
}

int HeldScreen::Tick(int timeout) {
    defence_->Tick();
    FollowGrabs();
    KeepSpare();
    XFlush(display_);
    timeout = defence_->Timeout(timeout);
    if (!spare_.Alive()) {
        const int spareDue = static_cast<int>(kSpareRetryMs - std::min(kSpareRetryMs, Now() - spareAskedAt_));
        timeout = timeout < 0 ? spareDue : std::min(timeout, spareDue);
    }
    return timeout;
}

bool HeldScreen::Deliver(const Input& input) {
    bool replaced = false;
    int count = XPending(display_);
    while (count-- > 0 && XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Dispatch(event, input, &replaced);
    }
    FollowGrabs();
    XFlush(display_);
    return replaced;
}

void HeldScreen::Dispatch(XEvent& event, const Input& input, bool* replaced) {
    if (masters_->IsOurs(event)) {
        // a new master is grabbed at once, before a key can go through it
        if (masters_->MastersAdded(event)) defence_->AskForInputNow();
        return;
    }
    if (defence_->DefendAgainst(event) || event.xany.send_event) return;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        if (event.xkey.window == saver_) input.key(event.type == KeyPress, event.xkey.keycode, event.xkey.state);
        break;
    case ButtonPress:
    case ButtonRelease:
        input.button(event.type == ButtonPress, event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root);
        break;
    case MotionNotify: input.motion(event.xmotion.x_root, event.xmotion.y_root); break;
    case Expose:
        if (event.xexpose.window == notice_.Id() && event.xexpose.count == 0) notice_.Draw();
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == saver_ && saver_ != 0) {
            // Another client destroyed it: a new one at once.
            defence_->SaverDestroyed();
            defence_->SetSaver(0);
            saver_ = 0;
            Cover(true);
            *replaced = true;
        }
        break;
    case ConfigureNotify:
        // (windows going up over ours are the defence's)
        if (event.xconfigure.window == root_) {
            XRRUpdateConfiguration(&event);  // the screen's new size
            requests_->RestoreSaver(saver_);
        }
        break;
    default: break;
    }
}
