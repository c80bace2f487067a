// The frame and caption bar that dialogs draw themselves where no window
// manager decorates them: above the saver window, and everywhere when no
// window manager runs.
#pragma once

#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// The frame painter installed with SetFramePainter.
void PaintDialogFrame(HWND window, bool active);
// Paints the frame again now, after a change it may show.
void RepaintDialogFrame(HWND window);

}  // namespace platform
