// The GDI objects behind the handles: bitmaps in the device form, brushes,
// fonts and drawing contexts. Private to the GDI files of the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/constants.h"
#include "platform/core/backend.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/handle_table.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/types.h"

namespace platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    int planes = 1;
    int bitsPerPixel = 1;
    int bytesPerRow = 0;                 // even
    std::vector<std::uint8_t> bits;      // planes x height x bytesPerRow
    std::uint32_t version = 0;           // changes whenever bits change
    HDC selectedInto;                    // the context that holds it, if any
    bool stock = false;
    bool knownToBackend = false;         // the backend may keep a copy of it

    bool IsMonochrome() const { return planes * bitsPerPixel == 1; }
};

struct Brush {
    COLORREF color = 0;
    bool hollow = false;  // the null brush paints nothing
    bool stock = false;
    int selections = 0;   // contexts that hold it
};

struct Font {
    FontSpec spec;
    bool stock = false;
    int selections = 0;
};

struct DeviceContext {
    bool memory = false;
    HWND window;              // window contexts: the window drawn on
    SurfaceOf surfaceOf = nullptr;  // window contexts: where USER says it draws
    // window contexts: USER's last answer, and the window layout it was given
    // for (0: none yet); asked again only once a window has changed
    mutable WindowSurface surface;
    mutable std::uint32_t surfaceLayout = 0;
    mutable bool drawsSomewhere = false;
    HBITMAP bitmap;           // memory contexts: the bitmap drawn into
    // memory contexts: its object, found once per selection; a selected
    // bitmap cannot be deleted, so it lives as long as the selection
    Bitmap* bitmapObject = nullptr;
    HBRUSH brush;
    HFONT font;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    // The same two as the backend takes them (0x00RRGGBB), set with them:
    // every copy passes both.
    Color backendText = 0x000000;
    Color backendBackground = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    bool parked = false;      // window contexts: released, kept for the next GetDC
};

// Bytes per row of the device form: rows padded to 16-bit words.
int DeviceBytesPerRow(int width, int bitsPerPixel);
// A new value for Bitmap::version; every bitmap's value differs.
std::uint32_t NextBitmapVersion();
// Largest pixel store a bitmap may have.
constexpr std::size_t kMaxBitmapBytes = 16u << 20;
constexpr int kMaxBitmapEdge = 32767;

// A new bitmap object with zeroed bits, not yet in the handle table; nullptr
// for a size or format that cannot be.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int planes, int bitsPerPixel);
// Puts a new bitmap into the handle table and takes ownership.
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap);

// Only the objects' own registries enter these kinds (gdi_objects.cpp), so
// the table's entry alone names a live object.
inline Bitmap* FindBitmap(HGDIOBJ handle) {
    return static_cast<Bitmap*>(Handles().Find(handle.Word(), HandleKind::Bitmap));
}
inline Brush* FindBrush(HGDIOBJ handle) {
    return static_cast<Brush*>(Handles().Find(handle.Word(), HandleKind::Brush));
}
inline Font* FindFont(HGDIOBJ handle) {
    return static_cast<Font*>(Handles().Find(handle.Word(), HandleKind::Font));
}
// A memory context, or a window context that is handed out (not parked):
// one entry of the handle table, read once.
inline DeviceContext* FindDC(HDC dc) {
    const std::uint16_t word = dc.Word();
    const HandleKind kind = Handles().KindOf(word);
    if (kind != HandleKind::MemoryDC && kind != HandleKind::WindowDC) return nullptr;
    auto* context = static_cast<DeviceContext*>(Handles().ObjectOf(word));
    return kind == HandleKind::MemoryDC || !context->parked ? context : nullptr;
}

// The stock objects: made on first use.
HBITMAP DefaultBitmap();  // 1 x 1 monochrome, held by every new memory context
HFONT DefaultFont();
HBRUSH StockBrush(int index);

// Contexts are kept by dc.cpp; these let the object code take part.
HDC AddDC(std::unique_ptr<DeviceContext> context, bool memory);
void RemoveDC(HDC dc);
void ResetContexts();
int CountWindowContexts();  // those handed out and not yet released
void ResetObjects();
void ResetIcons();

// Pixels of bitmaps with one plane, as palette indexes (monochrome: 0 or 1).
bool HasPixelAccess(const Bitmap& bitmap);  // one plane of 1, 2, 4 or 8 bits
int PixelIndex(const Bitmap& bitmap, int x, int y);
void SetPixelIndex(Bitmap& bitmap, int x, int y, int index);
// The index that a colour takes in a bitmap: monochrome by luminance, colour
// bitmaps by the nearest entry of the standard 16-colour palette.
int IndexOfColor(const Bitmap& bitmap, COLORREF color);
COLORREF ColorOfIndex(const Bitmap& bitmap, int index);
bool IsWhiteish(COLORREF color);

}  // namespace platform
