// The GDI part of the core: drawing, file by file:
//   gdi_objects     bitmaps, brushes and fonts; stock objects; DeleteObject, GetObject
//   bitmap          CreateBitmap, GetBitmapBits, pixel access in the device form
//   bitmap_dib      DIBs from module resources into device bitmaps
//   dc              memory and window contexts, SelectObject, colours
//   gdi_drawing     BitBlt, FillRect, FrameRect
//   text, text_layout  TextOut, DrawText, font measures
//   icons, icons_art   the system icons, DrawIcon
//
// This header is what the GDI part tells the rest of the core (window core,
// dialog manager, kernel resources) and the backends. Not for the saver's own
// code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/backend.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/types.h"

namespace platform {

// Frees every GDI object, context and icon. Part of ResetCore, after the
// windows are gone.
void ResetGdi();

// Live objects; stock objects (GetStockObject's, the memory contexts' default
// bitmap, the default font, the system icons) are not counted.
struct GdiCounts {
    int bitmaps = 0;
    int brushes = 0;
    int fonts = 0;
    int memoryDCs = 0;
    int windowDCs = 0;
    int globalBlocks = 0;
};
GdiCounts CountGdiObjects();

// Fonts for the dialog manager (WM_SETFONT, dialog templates' fonts). The font
// is an ordinary GDI object: DeleteObject frees it.
HFONT CreateFontObject(const FontSpec& spec);
bool GetFontSpec(HFONT font, FontSpec* spec);
// The font selected into dc; the default dialog font when dc is not a context.
FontSpec FontSpecOf(HDC dc);
// The font every context starts with: "MS Sans Serif", 8 points.
FontSpec DefaultFontSpec();

// Window contexts (dc). GDI keeps no windows: USER makes a window's context
// and hands down with it where the window draws, asked anew for each drawing,
// since the window may move or be covered while the context is held.
// Where a window's client area lies on its top-level native window.
struct WindowSurface {
    NativeWindow native = 0;
    Point clientOrigin;  // client (0, 0) in native-window coordinates
    Rect clip;           // the visible part of the client area, native coordinates
};
// USER's answer for a window: false when it draws nowhere (hidden, destroyed).
using SurfaceOf = bool (*)(HWND window, WindowSurface* surface);
// USER calls it whenever a window changes in any way that its answer reads
// (bounds, frame, style, parent, native window, paint area, the windows that
// exist): a context asks USER again only after that, not on every drawing.
void WindowLayoutChanged();
// A new window context on window's client area with the default colours
// (text black, background white, opaque). An empty window gives a context on
// the screen, which draws nothing.
HDC CreateWindowDC(HWND window, SurfaceOf surfaceOf);
// True when dc is a window context on window.
bool IsWindowDC(HDC dc, HWND window);
// Frees a context made by CreateWindowDC; false when dc is not one.
bool ReleaseWindowDC(HDC dc);

// Device bitmaps from module resources (bitmap_dib).
// Reads a 40-byte BITMAPINFOHEADER, its colour table and its rows (bottom row
// first when the height is positive) into a new device bitmap. 1 bit per pixel
// gives a monochrome bitmap, with 1 where the colour-table entry is light
// (luminance 128 or more); 4 and 8 bits give colour bitmaps of the raw
// indexes. Anything else, and anything that does not fit in size bytes, gives
// an empty handle.
HBITMAP BitmapFromDib(const std::uint8_t* data, std::size_t size);

// The system icons (icons).
constexpr int kIconSize = 32;

// The icon's pixels, rows from the top, 0x00RRGGBB, 0xFF000000 set where the
// icon is transparent; false for a bad handle.
// The system icon id (IDI_...), made on first use; empty for any other id.
HICON SystemIcon(WORD id);
bool IconPixels(HICON icon, const std::uint32_t** pixels, int* width, int* height);

}  // namespace platform
