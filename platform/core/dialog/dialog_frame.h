// The frame and caption bar that dialogs draw themselves where no window
// manager decorates them: above the saver window, and everywhere when no
// window manager runs.
#pragma once

#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// The frame painter installed with SetFramePainter.
void PaintDialogFrame(HWND window, bool active);
// Paints the frame again now, after a change it shows (the Close item greyed).
void RepaintDialogFrame(HWND window);
// The caption's close box, in the window's own coordinates (window rectangle
// origin at 0, 0); empty for a window that draws no frame.
Rect CloseBoxOf(HWND window);

}  // namespace platform
