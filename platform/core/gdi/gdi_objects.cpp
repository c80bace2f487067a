// GDI objects: the tables of bitmaps, brushes and fonts, the stock objects,
// and the operations that act on any object (GetObject, DeleteObject).
#include "platform/core/gdi/gdi_objects.h"

#include <array>
#include <cstring>

#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/gdi.h"

namespace platform {
namespace {

// The tables are function-local statics, so they are built on first use and do not depend on the
// order in which other files' statics are set up.
Registry<Bitmap>& Bitmaps() {
    static Registry<Bitmap> registry(HandleKind::Bitmap);
    return registry;
}
Registry<Brush>& Brushes() {
    static Registry<Brush> registry(HandleKind::Brush);
    return registry;
}
Registry<Font>& Fonts() {
    static Registry<Font> registry(HandleKind::Font);
    return registry;
}

// One counter serves all bitmaps. ResetObjects leaves it running, so versions do not start over
// after a reset.
std::uint32_t lastVersion = 0;

// Stock objects are made on first use, and again after a reset.
Registry<Bitmap>::Remembered defaultBitmap;
Registry<Font>::Remembered defaultFont;
Registry<Font>::Remembered systemFont;
Registry<Font>::Remembered ansiVariableFont;
// Indexed directly by the stock brush number, with NULL_BRUSH as the highest.
std::array<Registry<Brush>::Remembered, NULL_BRUSH + 1> stockBrushes;

// Makes the font only when the table no longer holds the remembered one; spec is ignored
// otherwise. The stock flag keeps it out of the counts and makes DeleteObject refuse it.
HFONT StockFont(Registry<Font>::Remembered& stock, const FontSpec& spec) {
    if (!Fonts().Holds(stock)) {
        auto font = std::make_unique<Font>();
        font->spec = spec;
        font->stock = true;
        stock = Fonts().AddRemembered(std::move(font));
    }
    return HFONT::FromWord(stock.word);
}

COLORREF StockBrushColor(int index) {
    switch (index) {
        case WHITE_BRUSH: return RGB(255, 255, 255);
        case LTGRAY_BRUSH: return RGB(192, 192, 192);
        case GRAY_BRUSH: return RGB(128, 128, 128);
        case DKGRAY_BRUSH: return RGB(64, 64, 64);
        // Covers BLACK_BRUSH, and also NULL_BRUSH, whose colour FillRect and FrameRect do not use
        // because the brush is hollow.
        default: return RGB(0, 0, 0);
    }
}

}  // namespace

// Device rows are padded to 2 bytes: 9 pixels of 4 bits give (36 + 15) / 16 * 2 = 6. BitmapFromDib
// relies on this never exceeding the 4-byte padding of its source rows.
int DeviceBytesPerRow(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 15) / 16) * 2; }

std::uint32_t NextBitmapVersion() { return ++lastVersion; }

// Gives a zeroed bitmap that has no handle yet; the caller owns it until AddBitmap. The edges are
// checked before the row size is worked out, which keeps that product small, and the total is
// computed in size_t before it is compared with the limit.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int planes, int bitsPerPixel) {
    if (width < 1 || height < 1 || width > kMaxBitmapEdge || height > kMaxBitmapEdge) return nullptr;
    if (planes < 1 || bitsPerPixel < 1 || planes * bitsPerPixel > 32) return nullptr;
    int bytesPerRow = DeviceBytesPerRow(width, bitsPerPixel);
    std::size_t size = static_cast<std::size_t>(bytesPerRow) * height * planes;
    if (size > kMaxBitmapBytes) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->planes = planes;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->bytesPerRow = bytesPerRow;
    bitmap->bits.assign(size, 0);
    bitmap->version = NextBitmapVersion();
    return bitmap;
}

HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap) {
    // An empty pointer passes through as an empty handle, so a refused MakeBitmap can be handed
    // straight on.
    if (!bitmap) return nullptr;
    return HBITMAP::FromWord(Bitmaps().Add(std::move(bitmap)));
}


// A single 1 by 1 monochrome bitmap is shared by the memory contexts. Being stock, it is exempt
// from the rule of one context at a time, and its selectedInto is not set.
HBITMAP DefaultBitmap() {
    if (!Bitmaps().Holds(defaultBitmap)) {
        auto bitmap = MakeBitmap(1, 1, 1, 1);
        bitmap->stock = true;
        defaultBitmap = Bitmaps().AddRemembered(std::move(bitmap));
    }
    return HBITMAP::FromWord(defaultBitmap.word);
}

FontSpec DefaultFontSpec() { return FontSpec{"MS Sans Serif", 8, false}; }

HFONT DefaultFont() { return StockFont(defaultFont, DefaultFontSpec()); }

HBRUSH StockBrush(int index) {
    // Guards the array index below; GetStockObject passes only known numbers, but other callers
    // reach this directly.
    if (index < 0 || index > NULL_BRUSH) return nullptr;
    auto& stock = stockBrushes[static_cast<std::size_t>(index)];
    if (!Brushes().Holds(stock)) {
        auto brush = std::make_unique<Brush>();
        brush->color = StockBrushColor(index);
        brush->hollow = index == NULL_BRUSH;
        brush->stock = true;
        stock = Brushes().AddRemembered(std::move(brush));
    }
    return HBRUSH::FromWord(stock.word);
}

HFONT CreateFontObject(const FontSpec& spec) {
    auto font = std::make_unique<Font>();
    font->spec = spec;
    return HFONT::FromWord(Fonts().Add(std::move(font)));
}

bool GetFontSpec(HFONT font, FontSpec* spec) {
    const Font* f = FindFont(font);
    if (f == nullptr || spec == nullptr) return false;
    *spec = f->spec;
    return true;
}


// The remembered stock entries are dropped together with the tables, so that none can be taken for
// an object made later.
void ResetObjects() {
    defaultBitmap = {};
    defaultFont = systemFont = ansiVariableFont = {};
    stockBrushes = {};
    Bitmaps().Clear();
    Brushes().Clear();
    Fonts().Clear();
}

GdiCounts CountGdiObjects() {
    GdiCounts counts;
    counts.bitmaps = Bitmaps().CountIf([](const Bitmap& b) { return !b.stock; });
    counts.brushes = Brushes().CountIf([](const Brush& b) { return !b.stock; });
    counts.fonts = Fonts().CountIf([](const Font& f) { return !f.stock; });
    // Memory contexts are counted by their handles, but window contexts need their own count,
    // because parked ones keep a handle without being in use.
    counts.memoryDCs = Handles().CountOf(HandleKind::MemoryDC);
    counts.windowDCs = CountWindowContexts();
    counts.globalBlocks = LiveGlobalBlocks();
    return counts;
}

void ResetGdi() {
    // Contexts go first, so none is left naming a bitmap, brush or font that is already gone.
    ResetContexts();
    ResetObjects();
    ResetIcons();
}

}  // namespace platform

using namespace platform;

HGDIOBJ GetStockObject(int index) {
    switch (index) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH: return StockBrush(index);
        case ANSI_VAR_FONT: return StockFont(ansiVariableFont, FontSpec{"Helv", 10, false});
        case SYSTEM_FONT: return StockFont(systemFont, FontSpec{"System", 10, true});
        default: return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<Brush>();
    // Only the three colour bytes are kept; the top byte is cleared.
    brush->color = color & 0x00FFFFFF;
    return HBRUSH::FromWord(Brushes().Add(std::move(brush)));
}

// Describes bitmaps only; a brush or font handle gives 0, as does a buffer smaller than BITMAP. On
// success the result is the number of bytes written.
int GetObject(HGDIOBJ object, int size, void* description) {
    if (ShouldFail(Fault::GetObject)) return 0;
    const Bitmap* bitmap = FindBitmap(object);
    if (bitmap == nullptr || description == nullptr) return 0;
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info;
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmWidthBytes = bitmap->bytesPerRow;
    info.bmPlanes = static_cast<BYTE>(bitmap->planes);
    info.bmBitsPixel = static_cast<BYTE>(bitmap->bitsPerPixel);
    // The pixels are not exposed through the description.
    info.bmBits = nullptr;
    // Filling a local and copying it lets description have any alignment.
    std::memcpy(description, &info, sizeof info);
    return sizeof(BITMAP);
}

// Tries each table in turn. A stock object or one still selected is refused with false, and only a
// handle found in no table is noted as an invalid delete.
BOOL DeleteObject(HGDIOBJ object) {
    if (Bitmap* bitmap = FindBitmap(object)) {
        // A bitmap is deleted only once no context holds it.
        if (bitmap->stock || FindDC(bitmap->selectedInto) != nullptr) return false;
        // This has to come before Remove, while the bitmap and its flag can still be read.
        if (bitmap->knownToBackend) CurrentBackend().ForgetImage(object.Word());
        Bitmaps().Remove(object.Word());
        return true;
    }
    if (Brush* brush = FindBrush(object)) {
        // Brushes and fonts can be in several contexts at once, so a count takes the place of a
        // bitmap's single owner. SelectObject raises it for the new object and lowers it for the
        // old one.
        if (brush->stock || brush->selections > 0) return false;
        Brushes().Remove(object.Word());
        return true;
    }
    if (Font* font = FindFont(object)) {
        if (font->stock || font->selections > 0) return false;
        Fonts().Remove(object.Word());
        return true;
    }
    NoteInvalidDelete();
    return false;
}
