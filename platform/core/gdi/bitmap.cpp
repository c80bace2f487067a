// Bitmaps in the device form: creation from bits, reading the bits back, and
// pixel access for the drawing code.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/gdi/gdi_objects.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/gdi.h"

namespace platform {
namespace {

// The standard 16-colour palette, which colour device bitmaps index.
constexpr std::array<COLORREF, 16> kStandardPalette = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

int Luminance(COLORREF color) {
    // The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 149, pure
    // red 76 and pure blue 29.
    return (299 * GetRValue(color) + 587 * GetGValue(color) + 114 * GetBValue(color)) / 1000;
}

// Left without a square root, as it serves only to compare distances; the largest value, 3 * 255 *
// 255 = 195075, fits easily in an int.
int SquaredDistance(COLORREF a, COLORREF b) {
    int dr = GetRValue(a) - GetRValue(b);
    int dg = GetGValue(a) - GetGValue(b);
    int db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// Copies row by row because source rows may be longer than the stored ones; the extra bytes are
// skipped. Null bits leave the contents as MakeBitmap made them. The source must hold height *
// planes rows.
HBITMAP CreateFromRows(int width, int height, int planes, int bitsPerPixel, const void* bits,
                       int sourceBytesPerRow) {
    auto bitmap = MakeBitmap(width, height, planes, bitsPerPixel);
    if (!bitmap) return nullptr;
    if (bits != nullptr) {
        const auto* source = static_cast<const std::uint8_t*>(bits);
        int rows = height * planes;
        for (int row = 0; row < rows; ++row)
            std::memcpy(bitmap->bits.data() + static_cast<std::size_t>(row) * bitmap->bytesPerRow,
                        source + static_cast<std::size_t>(row) * sourceBytesPerRow,
                        static_cast<std::size_t>(bitmap->bytesPerRow));
    }
    return AddBitmap(std::move(bitmap));
}

}  // namespace

bool IsWhiteish(COLORREF color) { return Luminance(color) >= 128; }

// Pixels are packed from the high bits down. At 4 bits per pixel, x = 3 is bit offset 12: byte 1
// of the row, shift 8 - 4 - 4 = 0, the low half. Neither x nor y is checked, so the caller must
// keep them inside the bitmap.
int PixelIndex(const Bitmap& bitmap, int x, int y) {
    int bpp = bitmap.bitsPerPixel;
    std::size_t offset = static_cast<std::size_t>(x) * bpp;
    std::uint8_t byte = bitmap.bits[static_cast<std::size_t>(y) * bitmap.bytesPerRow + offset / 8];
    int shift = 8 - bpp - static_cast<int>(offset % 8);
    return (byte >> shift) & ((1 << bpp) - 1);
}

void SetPixelIndex(Bitmap& bitmap, int x, int y, int index) {
    int bpp = bitmap.bitsPerPixel;
    std::size_t offset = static_cast<std::size_t>(x) * bpp;
    std::uint8_t& byte = bitmap.bits[static_cast<std::size_t>(y) * bitmap.bytesPerRow + offset / 8];
    int shift = 8 - bpp - static_cast<int>(offset % 8);
    // Covers just this pixel's bits, so its neighbours in the byte survive and excess bits of
    // index are cut off. At 2 bits per pixel, x = 1 gives shift 4 and mask 0x30.
    int mask = ((1 << bpp) - 1) << shift;
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((index << shift) & mask));
}

bool HasPixelAccess(const Bitmap& bitmap) {
    int bpp = bitmap.bitsPerPixel;
    // These depths divide 8 evenly, so a pixel never straddles two bytes, which PixelIndex and
    // SetPixelIndex rely on.
    return bitmap.planes == 1 && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8);
}

int IndexOfColor(const Bitmap& bitmap, COLORREF color) {
    switch (bitmap.bitsPerPixel) {
        case 1: return IsWhiteish(color) ? 1 : 0;
        // Splits brightness into four equal bands: 63 gives 0, 64 gives 1 and 255 gives 3. The
        // greys ColorOfIndex returns for 0 to 3 map back to the same index.
        case 2: return Luminance(color) * 4 / 256;
        default: break;
    }
    // The strict comparison keeps the lowest index on a tie. Deeper bitmaps search these 16
    // colours too, so an 8-bit one never gets an index above 15 from here.
    int best = 0;
    for (int i = 1; i < static_cast<int>(kStandardPalette.size()); ++i)
        if (SquaredDistance(color, kStandardPalette[i]) < SquaredDistance(color, kStandardPalette[best]))
            best = i;
    return best;
}

COLORREF ColorOfIndex(const Bitmap& bitmap, int index) {
    switch (bitmap.bitsPerPixel) {
        case 1: return index != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        case 2: {
            // 85 is 255 / 3, so indexes 0 to 3 become the levels 0, 85, 170 and 255.
            BYTE level = static_cast<BYTE>(index * 85);
            return RGB(level, level, level);
        }
        default: break;
    }
    if (index < static_cast<int>(kStandardPalette.size())) return kStandardPalette[index];
    BYTE level = static_cast<BYTE>(index);  // the rest of a 256-entry table: a grey ramp
    return RGB(level, level, level);
}

}  // namespace platform

using namespace platform;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (ShouldFail(Fault::CreateBitmap)) return nullptr;
    // No row length is passed in, so the caller's rows must already have the device length for
    // this width and depth.
    return CreateFromRows(width, height, planes, bitsPerPixel, bits,
                          DeviceBytesPerRow(width, static_cast<int>(bitsPerPixel)));
}

HBITMAP CreateBitmapIndirect(const BITMAP* description) {
    if (ShouldFail(Fault::CreateBitmap)) return nullptr;
    if (description == nullptr) return nullptr;
    const BITMAP& d = *description;
    // The given row length is the source's; rows are stored in the device form.
    int needed = DeviceBytesPerRow(d.bmWidth, d.bmBitsPixel);
    // A source row shorter than the stored one would make the copy read past it, and odd lengths
    // are refused as well. Without bits the row length is not used, so it isn't checked.
    if (d.bmBits != nullptr && (d.bmWidthBytes < needed || d.bmWidthBytes % 2 != 0)) return nullptr;
    return CreateFromRows(d.bmWidth, d.bmHeight, d.bmPlanes, d.bmBitsPixel, d.bmBits,
                          d.bmWidthBytes);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    if (ShouldFail(Fault::GetBitmapBits)) return 0;
    const Bitmap* b = FindBitmap(bitmap);
    // A negative count has to be turned away before the cast below, which would make it a huge
    // unsigned size.
    if (b == nullptr || bits == nullptr || count <= 0) return 0;
    // Asking for more than the bitmap holds copies what there is, and the return value tells how
    // many bytes that was.
    std::size_t n = std::min(static_cast<std::size_t>(count), b->bits.size());
    std::memcpy(bits, b->bits.data(), n);
    return static_cast<LONG>(n);
}
