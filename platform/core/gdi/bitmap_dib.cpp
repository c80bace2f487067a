/*
 * Turns a device-independent bitmap held in memory into a registered device bitmap. LoadBitmap
 * finds the resource bytes and passes them to BitmapFromDib, which reads the header, refuses
 * unsupported forms, checks that the colour table and the rows lie inside the buffer, and only
 * then reads them. Rows end up top first whichever way the source stores them. A failed check
 * gives an empty handle, and the bitmap is registered only as the last step.
 */
#include "platform/core/gdi/gdi_internal.h"

#include <array>
#include <cstring>

#include "platform/core/gdi/gdi_objects.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/gdi.h"

namespace platform {
namespace {

constexpr std::size_t kHeaderSize = 40;

// Puts the value together byte by byte, low byte first, so p needs no alignment: 28 00 00 00 reads
// as 40.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

HBITMAP BitmapFromDib(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kHeaderSize || U32(data) != kHeaderSize) return nullptr;
    std::int32_t width = I32(data + 4);
    std::int32_t height = I32(data + 8);
    std::uint16_t planes = U16(data + 12);
    std::uint16_t bitCount = U16(data + 14);
    std::uint32_t compression = U32(data + 16);
    std::uint32_t coloursUsed = U32(data + 32);

    if (planes != 1 || compression != 0) return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return nullptr;
    if (width < 1 || width > kMaxBitmapEdge) return nullptr;
    // The lower bound also keeps the negation below from overflowing.
    if (height == 0 || height < -kMaxBitmapEdge || height > kMaxBitmapEdge) return nullptr;
    bool bottomUp = height > 0;
    int rows = bottomUp ? height : -height;

    std::uint32_t maxColours = 1u << bitCount;
    std::uint32_t colours = coloursUsed == 0 ? maxColours : coloursUsed;
    if (colours > maxColours) return nullptr;
    std::size_t tableSize = std::size_t{colours} * 4;
    // Source rows are padded to 4 bytes: 10 pixels of 4 bits give (40 + 31) / 32 * 4 = 8.
    std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    if (size - kHeaderSize < tableSize) return nullptr;
    // Dividing by the stride avoids a product that could overflow, and the check before it keeps
    // the subtraction from wrapping.
    if ((size - kHeaderSize - tableSize) / stride < static_cast<std::size_t>(rows)) return nullptr;
    const std::uint8_t* table = data + kHeaderSize;
    const std::uint8_t* pixels = table + tableSize;

    // A monochrome pixel is 1 where its colour is light; an index beyond the
    // table counts as black.
    std::array<int, 2> bitOf{};
    if (bitCount == 1)
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::uint8_t* entry = table + 4 * i;  // blue, green, red, reserved
            bitOf[i] = IsWhiteish(RGB(entry[2], entry[1], entry[0])) ? 1 : 0;
        }

    auto bitmap = MakeBitmap(width, rows, 1, bitCount);
    if (!bitmap) return nullptr;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* source = pixels + stride * static_cast<std::size_t>(bottomUp ? rows - 1 - y : y);
        // Colour indexes are copied raw, without the table. Device rows are padded to 2 bytes, so
        // they fit within a source row: 9 pixels of 8 bits take 10 of its 12 bytes.
        if (bitCount != 1) {
            std::memcpy(bitmap->bits.data() + static_cast<std::size_t>(y) * bitmap->bytesPerRow, source,
                        static_cast<std::size_t>(bitmap->bytesPerRow));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            int index = (source[x / 8] >> (7 - x % 8)) & 1;
            SetPixelIndex(*bitmap, x, y, bitOf[static_cast<std::size_t>(index)]);
        }
    }
    return AddBitmap(std::move(bitmap));
}

}  // namespace platform

using namespace platform;

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    if (ShouldFail(Fault::LoadBitmap)) return nullptr;
    const std::uint8_t* dib = nullptr;
    std::size_t size = 0;
    if (!FindBitmapResource(instance, name, &dib, &size)) return nullptr;
    return BitmapFromDib(dib, size);
}
