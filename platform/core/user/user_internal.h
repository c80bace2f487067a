// The USER part of the core: windows and messages, file by file:
//   window_store       records of windows, their geometry and stacking; the screen
//   window_class       RegisterClass, UnregisterClass
//   window_create      CreateWindowEx, DestroyWindow
//   window_attributes  styles, window words, text, relations, metrics
//   window_text        the buffer a window's text is kept in, wiped when let go
//   window_geometry    ShowWindow, MoveWindow, rectangles, surfaces, native windows,
//                      centring on the owner's monitor, the saver over all monitors
//   window_paint       invalidation, WM_PAINT, BeginPaint, self-drawn frames
//   window_focus       activation, focus, capture, enabling
//   message_queue      posting, GetMessage, PeekMessage, the quit flag
//   message_dispatch   SendMessage, DispatchMessage, TranslateMessage, registered names
//   message_default    DefWindowProc
//   input              backend events turned into input messages; key state
//   timer              SetTimer, KillTimer, GetTickCount
//   hook               message-filter hooks, procedure instances
//   cursor             cursor shape, position and show count
//   message_box_log    the record of message boxes shown
//   host               what the saver may ask of the host (input held, the
//                      saver window kept, Caps Lock, descriptors to wake on)
//   beep               MessageBeep
//   window_lost        windows whose native window another program destroyed
//   user_reset         a fresh start for all of the above
// Start reading at GetMessage in message_queue.cpp.
//
// This header is what the USER part tells the rest of the core (GDI, dialog
// manager) and the backends. Not for the saver's own code.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/backend.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/types.h"
#include "platform/user.h"

namespace platform {

// Activation and focus.
// Makes window the active top-level window (how: WA_ACTIVE or WA_CLICKACTIVE)
// and gives the focus to focusTarget, or to window when the focus is not
// already inside it. False when the active window refused to let go.
bool ActivateWindow(HWND window, WPARAM how, HWND focusTarget);
// Moves activation, focus and capture off a window that is being hidden or destroyed.
void MoveActivationOff(HWND window);
void HandleNativeFocus(NativeWindow native, bool gained);
HWND CaptureWindow();
// The active window among the program's own; GetActiveWindow may also name
// another program's.
HWND OwnActiveWindow();
// The enabled window that a disabled owner's modal popup chain ends in.
HWND EnabledPopupOf(HWND owner);
void ResetFocusState();

// Another program destroyed native: the saver window gets a new one when the
// host keeps it, any other window is destroyed (window_lost).
void HandleLostNative(NativeWindow native);
// Asks again for the native windows that could not be made in place of lost ones.
void RenewLostNatives();

// Hit testing, in screen coordinates: the front-most shown top-level window
// (hint first, the native window the backend saw the event on), and below it
// the deepest shown, enabled window.
HWND TopLevelAt(Point screen, NativeWindow hint);
HWND DeepestWindowAt(HWND topLevel, Point screen);

// Painting.
void InvalidateWindow(HWND window, const Rect* clientArea, bool erase);
// Finds a window to paint under filter; frames that need painting are painted
// on the way.
bool NextPaintMessage(HWND filter, MSG* msg);
// After WM_PAINT: a window that did not begin painting is validated, so that
// it is not asked again and again.
void ValidateIfUnpainted(HWND window, unsigned paintsBegunBefore);
void PaintFrameNow(HWND topLevel);

// Timers.
bool NextTimerMessage(HWND filter, bool remove, MSG* msg);
std::optional<std::uint32_t> NextTimerDeadline(HWND filter);
void KillTimersOf(HWND window);
int LiveTimerCount();
void ResetTimers();

// Input.
EventSink& CoreEventSink();
bool NextInputMessage(HWND filter, UINT first, UINT last, bool remove, MSG* msg);
void ResetInput();

// Messages.
bool InMessageRange(UINT message, UINT first, UINT last);
bool MatchesWindowFilter(HWND filter, HWND window);
void ResetMessages();
void ResetRegisteredMessages();

// Hooks and procedure instances.
int LiveHookCount();
int LiveProcInstanceCount();
void ResetHooks();

void ResetCursor();
void ResetHost();
// The host's answer: whether a saver window whose native window another
// program destroyed gets a new one.
bool HostKeepsSaverWindow();
// Posts the message that HostPostWhenReadable asked for fd, and ends its watch.
void PostForReadyDescriptor(int fd);

// The headless backend keeps the record of message boxes; the core tells it.
using MessageBoxObserver = void (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxObserver(MessageBoxObserver observer);

// Forgets every window, class, message, timer, hook and focus state without
// sending a message. Part of ResetCore.
void ResetUser();

}  // namespace platform


namespace platform {

// Where a window's client area lies on its top-level native window, as USER
// hands it down to GDI with the window's contexts.
bool GetWindowSurface(HWND window, WindowSurface* surface);

HWND WindowFromNative(NativeWindow native);  // the top-level window shown by native
NativeWindow NativeOf(HWND topLevel);        // 0 when it has none
HWND TopLevelOf(HWND window);
// A top-level window that someone else resized (a window manager): it takes
// the native window's size, gets WM_SIZE and is painted again.
void FollowNativeSize(HWND topLevel, Size size);

// Centres a top-level window on its owner, on the monitor that shows the
// owner; without an owner of its own program (or owned by the saver
// window), on the primary monitor.
void CentreOnOwner(HWND window);
// The screen changed: the saver window covers the new desktop, its size
// told with WM_SIZE.
void CoverDesktopWithSaver();
// The screen changed: the windows above the saver (the prompt, its notice)
// move with the primary monitor and are kept wholly on it.
void KeepOverSaverWindowsOnPrimary();

// Captioned top-level windows that no window manager decorates (those above
// the saver, and all of them where no window manager runs) draw their own
// frame and caption bar; the window core lays them out with these metrics and
// calls the frame painter whenever such a frame needs painting (the dialog
// manager installs it).
constexpr int kFrameWidth = 4;
constexpr int kCaptionHeight = 18;
using FramePainter = void (*)(HWND window, bool active);
void SetFramePainter(FramePainter painter);
bool DrawsOwnFrame(HWND topLevel);
// Parts of a self-drawn frame, in the window's own coordinates (its window
// rectangle at 0, 0); empty for a window that draws no frame. The caption
// bar's last row is the line under it; the control-menu box is the square at
// its left end. A press on the caption bar outside that box moves the window
// with the mouse.
constexpr int kMenuBoxSize = kCaptionHeight - 1;
Rect CaptionBarOf(HWND topLevel);
Rect CaptionMenuBoxOf(HWND topLevel);
// True when a point of the window's client coordinates (negative over the
// frame), as a mouse message's lParam carries it, is in the control-menu box.
bool InCaptionMenuBox(HWND topLevel, LPARAM clientPoint);

// Message boxes shown, for the headless record.
void NoteMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// True on the headless backend unless a test asked for interactive boxes:
// MessageBox then records the box and answers IDOK at once.
bool MessageBoxesAnswerAtOnce();

}  // namespace platform

namespace platform {

// Set by the backend: true makes MessageBox record the box and answer at once.
void SetMessageBoxesAnswerAtOnce(bool atOnce);

}  // namespace platform
