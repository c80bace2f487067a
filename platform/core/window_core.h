// The window core of the platform, file by file:
//   window_store       records of windows, their geometry and stacking
//   window_class       RegisterClass, UnregisterClass
//   window_create      CreateWindowEx, DestroyWindow
//   window_attributes  styles, window words, text, relations, metrics
//   window_text        the buffer a window's text is kept in, wiped when let go
//   window_geometry    ShowWindow, MoveWindow, rectangles, surfaces, native windows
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
//   window_reset       a fresh start for all of the above
// Start reading at GetMessage in message_queue.cpp.
// Private to the window core and the backends.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/backend.h"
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

// The headless backend keeps the record of message boxes; the core tells it.
using MessageBoxObserver = void (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxObserver(MessageBoxObserver observer);

// Likewise for help requests, which no help engine answers on this host.
using HelpObserver = void (*)(HWND window, const char* helpFile, UINT command, DWORD data);
void SetHelpObserver(HelpObserver observer);

// Forgets every window, class, message, timer, hook and focus state without
// sending a message, then runs the AtCoreReset functions.
void ResetWindowCore();

}  // namespace platform
