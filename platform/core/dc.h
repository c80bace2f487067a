// Window contexts: the drawing context of a window's client area, made by
// GetDC and by BeginPaint. It keeps the window's handle and finds the window's
// surface anew at every drawing call, so a context follows the window as it
// moves and draws nothing once the window is hidden or gone.
#pragma once

#include "platform/types.h"

namespace platform {

// A new window context on window's client area with the default colours
// (text black, background white, opaque); empty when window is not a window.
// An empty window gives a context on the screen, which draws nothing.
HDC CreateWindowDC(HWND window);
// Frees a context made by CreateWindowDC; false when dc is not one.
bool ReleaseWindowDC(HDC dc);

}  // namespace platform
