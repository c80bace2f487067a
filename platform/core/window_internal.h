// What the window core tells the rest of the core (GDI, dialog manager,
// backends) about its windows. Not for the saver's own code.
#pragma once

#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// Where a window's client area lies on its top-level native window.
struct WindowSurface {
    NativeWindow native = 0;
    Point clientOrigin;  // client (0, 0) in native-window coordinates
    Rect clip;           // the visible part of the client area, native coordinates
};
bool GetWindowSurface(HWND window, WindowSurface* surface);

HWND WindowFromNative(NativeWindow native);  // the top-level window shown by native
NativeWindow NativeOf(HWND topLevel);        // 0 when it has none
HWND TopLevelOf(HWND window);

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
// rectangle at 0, 0); empty for a window that draws no frame. A press on the
// caption bar outside the close box moves the window with the mouse.
constexpr int kCloseBoxWidth = 16;
constexpr int kCloseBoxHeight = 14;
Rect CaptionBarOf(HWND topLevel);
Rect CaptionCloseBoxOf(HWND topLevel);

// Message boxes shown, for the headless record.
void NoteMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// True on the headless backend unless a test asked for interactive boxes:
// MessageBox then records the box and answers IDOK at once.
bool MessageBoxesAnswerAtOnce();

}  // namespace platform

namespace platform {

// The control id of a child window: the menu argument it was created with.
int ControlIdOf(HWND window);

// Parts of the core that keep state of their own (beside the window core and
// the GDI) register a function that forgets it; headless::Reset calls each one
// after the windows are gone and before the handle table is cleared.
void AtCoreReset(void (*forget)());

// Set by the backend: true makes MessageBox record the box and answer at once.
void SetMessageBoxesAnswerAtOnce(bool atOnce);

}  // namespace platform
