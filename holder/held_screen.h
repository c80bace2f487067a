// The holder's hold on the X server: one black window over the whole
// screen, both grabs, the defence of that window against other clients, and
// the input the grabs bring, passed on as the server reports it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "holder/display_server.h"
#include "holder/grab_notice.h"
#include "holder/held_masters.h"
#include "holder/kept_authority.h"
#include "holder/spare_connection.h"
#include "platform/x11_hold/x11_defence.h"
#include "platform/x11_hold/x11_defence_xlib.h"

class HeldScreen {
public:
    // Where the input goes, as the server reports it.
    struct Input {
        std::function<void(bool down, unsigned keycode, unsigned state)> key;
        std::function<void(bool down, unsigned button, int rootX, int rootY)> button;
        std::function<void(int rootX, int rootY)> motion;
    };

    HeldScreen() = default;
    ~HeldScreen();
    HeldScreen(const HeldScreen&) = delete;
    HeldScreen& operator=(const HeldScreen&) = delete;

    // Connects to $DISPLAY; false when that fails.
    bool Open();
    // Any client may have the server close another's connection: the
    // window and the grabs go with it. True from then on, until Reconnect.
    bool ConnectionLost() const { return lost_; }
    // A new connection, window and grabs after a lost one, the grabs
    // granted on a later tick if another client holds them now. Meanwhile
    // the spare connection covers the screen, and a display that takes no
    // client now is asked again after a growing pause, for as long as its
    // server answers. False when the lock's server is gone: nothing listens
    // on the display, or another server does.
    bool Reconnect();
    // What Cover needs: the defence and the blank cursor. Made once the
    // lock has what it needs besides, so that a process short of
    // descriptors refuses before it makes them.
    void Prepare();
    // The window made, shown and holding both grabs; false when another
    // client keeps a grab for longer than a second. inputMayBeTaken: another
    // client may hold the input already (the lock's window was gone), so the
    // grab notice shows with the window until the grabs are the lock's.
    bool Cover(bool inputMayBeTaken = false);
    // The desktop's idle machinery learns that the screen is covered.
    void TellCovered();
    // Gives the grabs back and takes the window away.
    void Uncover();

    int Descriptor() const { return XConnectionNumber(display_); }
    Display* Connection() const { return display_; }
    std::uint32_t Now() { return requests_->Now(); }
    Window SaverWindow() const { return saver_; }
    const KeptAuthority& Authority() const { return authority_; }
    bool HoldsInput() const { return defence_->HoldsInput(); }
    bool EventsQueued() const { return XEventsQueued(display_, QueuedAlready) > 0; }

    // The events there are now. True when the window had to be made anew
    // (another client destroyed it): whatever drew in it must start again.
    bool Deliver(const Input& input);
    // After Deliver and after the windows of the module are known: covers
    // what other clients put inside ours.
    void CoverIfDue() { defence_->CoverIfDue(); }
    // Before sleeping: the grabs asked for again when lost; the timeout in
    // ms (-1 none) shortened to the next such moment.
    int Tick(int timeout);

    // Windows inside ours that the module made: not covered, not managed.
    void Trust(Window window);
    void Forget(Window window) { defence_->Forget(window); }
    void Blacken();

private:
    void Dispatch(XEvent& event, const Input& input, bool* replaced);
    void FollowGrabs();
    void KeepSpare();
    static void MarkLost(Display*, void* screen) { static_cast<HeldScreen*>(screen)->lost_ = true; }

    KeptAuthority authority_;
    Display* display_ = nullptr;
    Window root_ = 0;
    Window saver_ = 0;
    Cursor blank_ = 0;
    bool lost_ = false;
    ServerIdentity server_;
    bool serverKnown_ = false;
    SpareConnection spare_;
    std::uint32_t spareAskedAt_ = 0;
    bool spareAsked_ = false;
    GrabNotice notice_;
    std::optional<HeldMasters> masters_;
    std::unique_ptr<x11::XlibDefenceRequests> requests_;
    std::optional<x11::Defence> defence_;
};
