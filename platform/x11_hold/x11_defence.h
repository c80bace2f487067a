// The saver window's defence against other X clients. Any X client may
// unmap, move, resize, shape, reparent or destroy any window, put windows
// inside it, and grab the input once the saver's grabs lapse. While the
// saver window is defended, Defence undoes each of these at once and asks
// for both grabs again on every tick for as long as it runs: a lock that let
// go would leave the screen open.
//
// Own windows inside the saver (the dialogs over it, the unlock prompt) show
// only while the saver holds both grabs, so nothing asks for the password
// while the keys may go to another client.
//
// Defence knows no Display: it is fed the events of the saver window and of
// the dialogs inside it, and asks for what it does through DefenceRequests
// (XlibDefenceRequests in x11_defence_xlib.h does it with Xlib). What it
// learns of other clients' windows inside ours comes from those events, so a
// round of covering costs one question to the server per watched window,
// however many foreign windows there are and however often they move.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/x11_hold/x11_grab_pair.h"

namespace x11 {

// A window's outer rectangle, border included, in its parent's pixels.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowBox&) const = default;
};

// Another client's window as the server describes it.
struct ForeignWindow {
    WindowBox box;
    bool mapped = false;
    bool drawn = true;  // false for an input-only window, which shows nothing
};

// What the defence asks of the server and of the program that owns the
// saver window. No answer may wait for an event.
class DefenceRequests {
public:
    virtual ~DefenceRequests() = default;
    virtual std::uint32_t Now() = 0;

    // One request each, without waiting for events; true when granted.
    virtual bool GrabKeyboard(Window saver) = 0;
    virtual bool GrabPointer(Window saver) = 0;
    // Both, asked for together: a check of held grabs, each second. By
    // default one request after the other; both in one round trip where
    // nothing more than the core grabs is asked for.
    virtual GrabAnswers GrabInput(Window saver) { return {GrabKeyboard(saver), GrabPointer(saver)}; }
    virtual void UngrabKeyboard() = 0;
    virtual void UngrabPointer() = 0;
    // Between two failed attempts of the first grab.
    virtual void PauseBeforeRetry() = 0;
    // The pointer grab was won after a time without it.
    virtual void PointerTaken() {}

    // Where the saver belongs, in the root's pixels.
    virtual WindowBox SaverPlace() = 0;
    // The saver as it was made: override-redirect, black, borderless,
    // unshaped, at its place, mapped and raised.
    virtual void RestoreSaver(Window saver) = 0;
    // The saver above every other window but the program's own beside it.
    virtual void Raise(Window saver) = 0;
    // A window of the program's own: it may go above the saver, or map.
    virtual bool IsProgramWindow(Window window) = 0;
    // The program's own windows beside the saver cover it on purpose now.
    virtual bool SaverCoveredOnPurpose() = 0;
    virtual void MapRaised(Window window) = 0;
    virtual void Unmap(Window window) = 0;
    // An own window moved into another's goes back: the saver to the root,
    // a dialog into the saver, where the program placed it.
    virtual void PutBack(Window window) = 0;
    // The event stream already holds the window's destruction.
    virtual bool DestroyQueued(Window window) = 0;

    // The children of one of our windows, bottom to top; empty when it is gone.
    virtual std::vector<Window> StackOf(Window parent) = 0;
    // Other clients' windows, each nullopt when it is gone.
    virtual std::vector<std::optional<ForeignWindow>> Describe(const std::vector<Window>& windows) = 0;
    // A black window of ours over another's, mapped.
    virtual Window CreateCover(Window parent, const WindowBox& box) = 0;
    virtual void MoveCover(Window cover, const WindowBox& box) = 0;
    virtual void DestroyCover(Window cover) = 0;
    // Siblings, top down, stacked in that order over the others.
    virtual void Restack(const std::vector<Window>& topDown) = 0;
    // Another client's window, to the bottom of its siblings.
    virtual void Lower(Window window) = 0;
};

class Defence {
public:
    // shapeEventBase: the shape extension's first event, -1 without it.
    Defence(DefenceRequests& requests, Window root, int shapeEventBase);

    // The saver window (0: none) and whether the program shows it. It is
    // defended while both hold.
    void SetSaver(Window saver);
    void SetShown(bool shown);
    bool Defends() const;
    Window Saver() const { return saver_; }

    // Own windows made inside the saver, and whether the program shows them.
    void AddDialog(Window dialog);
    void SetDialogShown(Window dialog, bool shown);
    // An own window is gone or no longer the defence's to watch.
    void Forget(Window window);
    bool IsDialog(Window window) const { return dialogs_.count(window) != 0; }
    // A dialog inside the saver may show only while the saver holds the input.
    bool MayShow(Window window) const;

    // Both grabs, each tried attempts times with a pause between.
    void TakeInput(int attempts);
    void ReleaseInput();
    bool HoldsInput() const { return keyboard_ && pointer_; }
    bool HoldsKeyboard() const { return keyboard_; }
    bool HoldsPointer() const { return pointer_; }
    // Both grabs asked for now, not at the next tick (a device was added).
    void AskForInputNow();

    // From the event loop before it sleeps: asks for lost grabs again, and
    // checks held ones now and then. Timeout shortens a poll timeout in ms
    // (-1: none) to the next such moment; a check of held grabs may wait a
    // little for a wake that comes anyway.
    void Tick();
    int Timeout(int timeout) const;

    // Every event comes here first: those of the saver window, of the
    // dialogs inside it, and of the root's children (the root's substructure
    // is to be watched while the saver is shown). True when it was the
    // defence's alone. Those another client sent to our windows are refused.
    bool DefendAgainst(const XEvent& event);
    // After each batch of events: covers what came inside our windows.
    void CoverIfDue();
    // The next CoverIfDue looks inside every watched window, for children
    // made before the defence heard of them (a window just named ours).
    void LookInsideSoon() { coverDue_ = true; }
    // The saver window was destroyed by another client: nothing more may be
    // asked of it.
    void SaverDestroyed();

    // Our cover over another client's window; 0 when it has none.
    Window CoverOf(Window foreign) const;

private:
    struct Foreign {
        Window parent = 0;
        ForeignWindow window;
        bool boxKnown = false;
        bool described = false;
    };
    struct Cover {
        Window window = 0;
        WindowBox box;
    };

    bool WatchesChildren(Window window) const;
    void RetakeInput();
    void AskForGrabs(bool keyboard, bool pointer);
    void LoseInput();
    int Interval() const;
    void ShowDialogs(bool shown);
    void TakeSaverBack();
    void BringBack(Window window, Window newParent);
    bool DefendSaver(const XEvent& event);
    bool KeepOnTop(const XEvent& event);
    void LearnChild(const XEvent& event, Window parent, Window child);
    bool IsOurs(Window window) const;
    bool IsCover(Window window) const;
    void DescribeSome();
    void CoverForeignChildren();
    void CoverForeignChildrenOf(Window parent, std::map<Window, Cover>* kept);
    void StackCoversBelowDialogs(Window parent, const std::vector<Window>& stack,
                                 const std::vector<std::pair<Window, Window>>& covered, bool coverMade);
    void KeepCovers(std::map<Window, Cover> covers);
    void ForgetCovers();

    DefenceRequests& requests_;
    Window root_;
    int shapeEventBase_;
    Window saver_ = 0;
    bool shown_ = false;
    std::map<Window, bool> dialogs_;  // own windows inside the saver, and shown
    bool keyboard_ = false;
    bool pointer_ = false;
    std::uint32_t lastAsked_ = 0;  // when the grabs were last asked for
    bool coverDue_ = false;        // the children of our windows changed
    std::map<Window, Foreign> foreign_;  // other clients' windows inside ours
    std::map<Window, Cover> covers_;     // by the foreign window each is over
    std::set<Window> coverWindows_;      // the covers themselves
};

}  // namespace x11
