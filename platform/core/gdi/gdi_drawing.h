// Pieces that the drawing files of the GDI core share.
#pragma once

#include "platform/core/backend.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/gdi/gdi_objects.h"

namespace platform {

// The backend's 0x00RRGGBB from the platform's 0x00BBGGRR.
constexpr Color ToBackendColor(COLORREF c) {
    return (static_cast<Color>(GetRValue(c)) << 16) | (static_cast<Color>(GetGValue(c)) << 8) |
           GetBValue(c);
}

Rect Intersect(Rect a, Rect b);
bool IsEmpty(Rect r);
Rect Offset(Rect r, Point by);

// Where a window context draws; false when it draws nowhere (the screen
// context, a hidden or destroyed window) or context is a memory context.
// USER is asked once per change of the windows (WindowLayoutChanged).
bool ContextSurface(const DeviceContext& context, WindowSurface* surface);
// The same answer kept in the context, nullptr for nowhere; good until the
// next change of a window.
const WindowSurface* ContextSurfaceOf(const DeviceContext& context);

// Fills area (context coordinates) with color on whatever the context draws on.
void FillArea(DeviceContext& context, Rect area, COLORREF color);

// Sets area of a bitmap to color, clipped to the bitmap.
void FillBitmapRect(Bitmap& bitmap, Rect area, COLORREF color);

}  // namespace platform
