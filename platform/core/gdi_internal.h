// What the GDI part of the core tells the rest of the core (window core,
// dialog manager, headless backend). Not for the saver's own code.
//
// The GDI part, file by file:
//   gdi_objects     bitmaps, brushes and fonts; stock objects; DeleteObject, GetObject
//   bitmap          CreateBitmap, GetBitmapBits, pixel access in the device form
//   bitmap_dib      DIBs from module resources into device bitmaps
//   dc              memory and window contexts, SelectObject, colours
//   gdi_drawing     BitBlt, FillRect, FrameRect
//   text, text_layout  TextOut, DrawText, font measures
//   icons, icons_art   the system icons, DrawIcon
//   memory          global memory blocks
//   module, resources  registered modules, strings, bitmaps, dialog templates
//   kernel_strings, charset  Windows-1252 text
#pragma once

#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// Frees every GDI object, context, icon and global memory block, forgets the
// registered modules and the overrides of bitmap resources, and zeroes the
// invalid-delete count. Call it before registering the program's module anew.
void ResetGdiState();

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

// DeleteObject, DeleteDC and GlobalFree calls on handles that were no live
// object (already deleted, never made, empty).
int InvalidDeleteCount();

// Fonts for the dialog manager (WM_SETFONT, dialog templates' fonts). The font
// is an ordinary GDI object: DeleteObject frees it.
HFONT CreateFontObject(const FontSpec& spec);
bool GetFontSpec(HFONT font, FontSpec* spec);
// The font selected into dc; the default dialog font when dc is not a context.
FontSpec FontSpecOf(HDC dc);
// The font every context starts with: "MS Sans Serif", 8 points.
FontSpec DefaultFontSpec();

}  // namespace platform
