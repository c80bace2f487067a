// Device bitmaps from device-independent bitmaps as modules store them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace platform {

// Reads a 40-byte BITMAPINFOHEADER, its colour table and its rows (bottom row
// first when the height is positive) into a new device bitmap. 1 bit per pixel
// gives a monochrome bitmap, with 1 where the colour-table entry is light
// (luminance 128 or more); 4 and 8 bits give colour bitmaps of the raw
// indexes. Anything else, and anything that does not fit in size bytes, gives
// an empty handle.
HBITMAP BitmapFromDib(const std::uint8_t* data, std::size_t size);

}  // namespace platform
