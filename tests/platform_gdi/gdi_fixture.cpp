/*
 * Turns pixel rows that a reader can check by eye into bitmaps and DIB bytes, and reads single
 * pixels back. MonoFromRows and Bit share the device layout: top row first, rows padded to 16
 * bits, leftmost pixel in the top bit. BuildDib writes the stored layout instead, with
 * little-endian fields, rows padded to 32 bits and the bottom row first unless told otherwise. Its
 * bytes reach LoadBitmap through an overridden resource, after which Bit can check the result.
 */
#include "gdi_fixture.h"

#include <cstring>

// The first row sets the width, so the others must be at least as long, and an empty list throws
// at rows.at(0). "0110" gives one word per row with 0x60 in its first byte.
HBITMAP GdiTest::MonoFromRows(const std::vector<const char*>& rows) {
    int width = static_cast<int>(std::strlen(rows.at(0)));
    int height = static_cast<int>(rows.size());
    int bytesPerRow = ((width + 15) / 16) * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(bytesPerRow * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '1') bits[y * bytesPerRow + x / 8] |= 0x80 >> (x % 8);
    return CreateBitmap(width, height, 1, 1, bits.data());
}

// Gives -1 when the handle has no bitmap, which matches neither pixel value. x and y are not
// checked and must lie inside the bitmap. For x = 10 it takes byte 1 of the row and shifts by 5.
int GdiTest::Bit(HBITMAP bitmap, int x, int y) {
    BITMAP info;
    if (GetObject(bitmap, sizeof info, &info) == 0) return -1;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(info.bmWidthBytes * info.bmHeight));
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    return (bits[y * info.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1;
}

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> BuildDib(const DibSpec& spec) {
    // Rounds a row up to 4 bytes: 3 pixels at 1 bit and 5 pixels at 4 bits both take 4.
    int stride = (spec.width * spec.bitsPerPixel + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(spec.width));
    // A negative height is how a DIB says that its top row comes first.
    Put32(out, static_cast<std::uint32_t>(spec.topDown ? -spec.height : spec.height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(spec.bitsPerPixel));
    Put32(out, 0);                                       // no compression
    Put32(out, static_cast<std::uint32_t>(stride * spec.height));
    Put32(out, 2835);
    Put32(out, 2835);
    // A colour count of 0 means the full table for the depth, so the number is written just for
    // tables of another size.
    bool fullTable = spec.palette.size() == (1u << spec.bitsPerPixel);
    Put32(out, fullTable ? 0 : static_cast<std::uint32_t>(spec.palette.size()));
    Put32(out, 0);
    // Entries are stored blue, green, red, zero: 0x123456 becomes 56 34 12 00.
    for (std::uint32_t rgb : spec.palette) {
        out.push_back(static_cast<std::uint8_t>(rgb));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        out.push_back(0);
    }
    for (int k = 0; k < spec.height; ++k) {
        const std::vector<int>& row = spec.rows[spec.topDown ? k : spec.height - 1 - k];
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < spec.width; ++x) {
            int bit = x * spec.bitsPerPixel;
            // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 shifts by 4 and pixel
            // 1 by 0; at 1 bit, pixel 2 shifts by 5. This holds for depths that divide 8, and an
            // index too large for the depth would spill into its neighbours.
            int shift = 8 - spec.bitsPerPixel - bit % 8;
            bytes[bit / 8] |= static_cast<std::uint8_t>(row[x] << shift);
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}
