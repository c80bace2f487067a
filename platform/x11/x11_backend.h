// The X11 backend: the platform's top-level windows as X windows, drawing
// with Xlib and Xft, and the X event stream turned into EventSink calls.
//
//   x11_display.cpp        the connection, X errors, clock, cursor, colours
//   x11_screen.cpp         the monitors and the scale, and following their changes
//   x11_screen_map.cpp     logical pixels to the screen's and back (pure)
//   x11_scale.cpp          the scale rule for dense screens (pure)
//   x11_window.cpp         windows by role, their properties, grabs and stacking
//   x11_events.cpp         Wait(): sleeping on the connection, event dispatch
//   x11_draw.cpp           the core's drawing, on windows still ours
//   x11_drawing.cpp        rectangles, monochrome copies, colour pixels (Drawing)
//   x11_drawing_copy.h     the monochrome copy, inlined into the backend's call
//   x11_drawing_text.cpp   fonts and text through Xft (Drawing)
//   x11_xft.cpp            libXft itself, opened with dlopen on first use
//   x11_defence_link.cpp   the defence's requests that need the backend's windows
//   x11_key_repeat.cpp     the server's repeat of a held key told apart (pure)
//   x11_instance_lock.cpp  the per-user, per-server mark of a running copy
//   x11_embedded_mode.cpp  embedded mode: the saver inside a framework window (EmbeddedMode)
//   x11_embedded_link.cpp  the framework window as the core's screen
//   x11_process_hardening.cpp  what a lock loads before it hardens its process
//   x11_held_saver.cpp     a lock's module process: the holder's window, input from it
//
// What it shares with a lock's holder is below both: the defence, its Xlib
// requests, the plain requests, the error report and the idle machinery in
// platform/x11_hold/; the channel's records and the module's end of it
// (HolderLink) in platform/hold/.
//
// The process start-up that opens it is the program's own: shell/main.cpp.
//
// The core counts in logical pixels with the primary monitor's corner at
// (0, 0); every position and size that comes in or goes out passes through
// logical_.map, and drawing is magnified by its scale: text drawn sharp with a
// font that many times as large, bitmaps and icons pixel for pixel.
//
// Over the saver, the dialogs are child windows of the saver window: they stay
// above it by construction, and input reaches them through the saver's grabs.
// Where no window manager runs, the core draws the frames of the managed
// windows too, and they ask any later window manager for none of its own.
#pragma once

#include <X11/Xlib.h>
#include <poll.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/lock_host.h"
#include "platform/x11_hold/x11_defence.h"
#include "platform/x11/x11_drawing.h"
#include "platform/hold/x11_holder_link.h"
#include "platform/x11/x11_embedded_mode.h"
#include "platform/x11/x11_screen_map.h"

namespace x11 {

// Errors about this window are not told: it is a holder's, whose going is
// the holder's to tell (x11_display.cpp).
void QuietErrorsAbout(Window window);

// The host of a lock too: it guards the process, and a held module carries
// the wrong attempts over through its holder.
class X11Backend final : public platform::Backend, public platform::LockHost {
public:
    X11Backend();
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // Connects to the display (nullptr: $DISPLAY); false when that fails.
    bool Open(const char* displayName);
    void Close();
    // The name of the display connected to, as Xlib resolved it.
    std::string DisplayName() const;
    // The connection itself, for what the program asks of the server beside
    // the platform (the mark of a running saver).
    Display* Connection() const { return display_; }

    // Embedded mode (x11_embedded_mode.h): the saver window is made a child
    // of the framework window, filling it and following its size, with the
    // screen's own visual. It takes no grab, no focus and no input, and keeps
    // the framework's cursor; on the root it lies below every other window.
    // The framework window's destruction ends the event stream (Wait answers
    // false). False, with the reason, when framework is not a window that
    // can be drawn in; 0 is the root window. Called before the saver window
    // is made.
    bool EmbedSaverIn(Window framework, std::string* error);

    // A lock's module process (x11_held_saver.cpp): the saver window is
    // saver, made, shown, held and defended by the holder at the other end
    // of channel, which brings the input and the state of the grabs. False
    // when the channel does not open with the holder's greeting. Called
    // before the saver window is made.
    bool UseHeldSaver(Window saver, int channel);
    // The module's exit code, after the holder has heard "unlocked" when
    // the saver ran and ended with 0 by closing its window.
    int FinishHeldModule(int exitCode);

    // platform::LockHost
    void GuardLockedProcess() override;
    void WrongAttemptRecorded(unsigned count) override;
    bool CarriedWrongAttempts(unsigned* count, std::uint32_t* sinceMs) override;

    std::uint32_t Now() override;
    platform::ScreenLayout Screen() override;

    platform::NativeWindow CreateWindow(const platform::WindowSpec& spec) override;
    void DestroyWindow(platform::NativeWindow window) override;
    void ShowWindow(platform::NativeWindow window, bool visible) override;
    void MoveWindow(platform::NativeWindow window, platform::Rect bounds) override;
    void SetTitle(platform::NativeWindow window, const std::string& title) override;
    void Activate(platform::NativeWindow window) override;
    bool InputGrabbed(platform::NativeWindow saver) override;
    platform::NativeWindow ForeignActiveWindow() override;
    bool WindowManagerDecorates() override;
    void SaverShown(platform::NativeWindow saver) override;
    void Beep() override;
    bool CapsLockOn() override;

    platform::Point CursorPos() override;
    platform::Point CursorPosSeen() override;
    void SetCursorPos(platform::Point screen) override;

    void FillRect(platform::NativeWindow window, platform::Rect area, platform::Color color,
                  platform::Rect clip) override;
    void CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX,
                  int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                  platform::Rect clip) override;
    void ForgetImage(std::uint32_t imageId) override;
    void DrawPixels(platform::NativeWindow window, const std::uint32_t* pixels, int width,
                    int height, platform::Point dest, platform::Rect clip) override;
    platform::FontMetrics MeasureFont(const platform::FontSpec& font) override;
    int TextWidth(const platform::FontSpec& font, std::string_view utf8) override;
    void DrawText(platform::NativeWindow window, const platform::FontSpec& font,
                  platform::Point origin, std::string_view utf8, platform::Color color,
                  platform::Rect clip) override;

    bool Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) override;

private:
    struct WindowState {
        platform::WindowRole role = platform::WindowRole::Managed;
        platform::Rect bounds;       // screen coordinates, as the core last placed it
        Window parent = 0;           // the saver window for dialogs over it, else the root
        bool wantShown = false;      // shown by the core and not hidden since
        bool viewable = false;       // mapped on the screen
        bool focusPending = false;   // activated before it could take the focus
        bool ownFrame = false;       // the core draws its frame: no one else moves it
        bool resizable = false;      // the window manager may change its size
    };
    struct Atoms {
        Atom wmProtocols, wmDeleteWindow, utf8String, netWmName, netWmPid, netWmWindowType,
            netWmWindowTypeDialog, netActiveWindow, netSupportingWmCheck, motifWmHints,
            wmScreenSelection;
    };

    // x11_display.cpp
    void TellHeldBackErrors();
    unsigned long PixelOf(platform::Color color);
    Cursor BlankCursor();
    Cursor ArrowCursor();
    bool WindowManagerRunning();
    bool WindowExists(Window window);
    Window WindowPropertyOf(Window window, Atom property);

    // x11_window.cpp
    WindowState* Find(Window window);
    void SetNames(Window window, const std::string& utf8);
    void SetManagedHints(Window window, const platform::WindowSpec& spec, platform::Rect placed);
    void SetSizeHints(Window window, platform::Rect bounds, bool resizable);
    void ReleaseInput();
    void WatchOtherWindows(bool watch);
    void KeepSaverOnTop();
    bool IsDialogBesideSaver(const WindowState& state) const;
    bool OwnDialogBesideSaver() const;
    void GiveFocus(Window window);
    void Forget(Window window);

    // x11_events.cpp
    bool DeliverQueued(platform::EventSink& sink);
    void Dispatch(XEvent& event, platform::EventSink& sink);
    bool TakesSentEvent(const XEvent& event);
    void DispatchRootEvent(const XEvent& event, platform::EventSink& sink);
    void DispatchKey(XKeyEvent& key, platform::EventSink& sink);
    void DispatchButton(const XButtonEvent& button, platform::EventSink& sink);
    void DispatchMotion(const XMotionEvent& motion, platform::EventSink& sink);
    void DispatchExpose(const XExposeEvent& expose, platform::EventSink& sink);
    void DispatchFocus(const XFocusChangeEvent& focus, platform::EventSink& sink);
    void DispatchClientMessage(const XClientMessageEvent& message, platform::EventSink& sink);
    void DispatchMap(Window window, WindowState& state);
    void DispatchUnmap(Window window, WindowState& state);
    void DispatchReparent(const XReparentEvent& reparent, const WindowState& state);
    // A window of ours back in its parent, where it was placed.
    void PutBack(Window window);
    void DispatchDestroy(Window window, platform::EventSink& sink);
    void DispatchConfigure(const XConfigureEvent& configure, WindowState& state,
                           platform::EventSink& sink);
    platform::Point ScreenPointOf(Window window, int x, int y, int rootX, int rootY);
    platform::Point QueryPointer();
    bool IsRepeatedKey(const XKeyEvent& release);

    // x11_screen.cpp
    int ChooseScaleOnce();
    std::vector<platform::Rect> QueryMonitors();
    void ReadScreen();
    void FollowScreen(platform::EventSink& sink);
    bool IsScreenChange(const XEvent& event) const;
    // Where a window's X window goes, in its parent's coordinates.
    platform::Rect NativeRectOf(const WindowState& state);

    // The saver's defence (x11_defence.cpp), with its requests made here.
    class DefenceLink;
    friend class DefenceLink;
    void OpenDefence();
    void CloseDefence();
    void WatchSaverShape(Window saver);
    bool MayShow(Window window) const;

    // x11_held_saver.cpp
    bool HeldSaver() const { return holder_.IsOpen(); }
    platform::NativeWindow AdoptHeldSaver(const platform::WindowSpec& spec);
    void ClaimForHolder(Window window);
    void ServeHolder(platform::EventSink& sink);
    void DeliverFromHolder(const HolderRecord& record, platform::EventSink& sink);
    void ShowDialogsInHeldSaver(bool shown);
    Window PointerTargetInHeldSaver(platform::Point screen);
    // Ends the module process; why is said unless it is the holder's to say.
    [[noreturn]] void EndHeldModule(const char* why);

    // x11_embedded_link.cpp
    platform::NativeWindow CreateEmbeddedSaver(const platform::WindowSpec& spec);
    void ShowEmbeddedSaver(bool visible);
    void DispatchFrameworkEvent(const XEvent& event, platform::EventSink& sink);

    // x11_draw.cpp
    // Every copy asks; the window drawn on last is answered without the map.
    bool Draws(platform::NativeWindow window) {
        return (window == lastDrawn_ && window != 0 && display_ != nullptr) || DrawsNew(window);
    }
    bool DrawsNew(platform::NativeWindow window);

    // A lock's module process: the channel to the holder (whose greeting
    // carries the wrong attempts over), and what it last said of its grabs.
    HolderLink holder_;
    bool heldGrabs_ = false;
    bool heldSaverClosed_ = false;

    Display* display_ = nullptr;
    int screen_ = 0;
    Window root_ = 0;
    Atoms atoms_{};
    platform::Size rootSize_;      // the X screen, in its own pixels
    LogicalScreen logical_;        // the screen as the core sees it
    int scale_ = 1;                // chosen once, when the display is opened
    int randrEventBase_ = -1;      // RandR's events, when the server has them

    Drawing drawing_;
    Cursor blankCursor_ = 0;
    Cursor arrowCursor_ = 0;

    std::map<Window, WindowState> windows_;
    Window lastDrawn_ = 0;    // a window of windows_ that Draws found, kept until it goes
    Window saver_ = 0;        // the saver window, 0 when there is none
    Window active_ = 0;       // the window the core activated last
    Window focused_ = 0;      // our window holding the X input focus
    bool watchingOthers_ = false;
    std::unique_ptr<DefenceLink> defenceRequests_;
    std::optional<Defence> defence_;  // while the display is open
    // While the pointer is grabbed every movement comes to us as an event, so
    // the last one tells where it is (root coordinates), without asking the
    // server each time.
    platform::Point pointer_;
    std::array<bool, 256> keyDown_{};

    EmbeddedMode embedded_;
};

}  // namespace x11
