// Software drawing into a buffer of 0x00RRGGBB pixels: what a backend does
// that has no server to draw for it (the headless one, and Wayland's shared
// memory buffers). The core draws in logical pixels; a canvas magnifies them
// by its scale, in 120ths (180 is 1.5), pixel for pixel.
//
// A logical pixel covers the device pixels between its edges, each edge its
// logical place times the scale rounded to the nearest (halves away from
// 0): at 1.5 the cells are 2, 1, 2, 1 ... device pixels wide. A fill, a
// copy of a bitmap and a line of text all fall on these same edges, so that
// neighbouring copies and the tiles that erase them meet with no seam, gap
// or overlap, and a bitmap takes exactly the place its logical rectangle
// says; each of its pixels is magnified by a whole factor (1 or 2 at 1.5),
// never blended. A bitmap copied whole at one factor would be either larger
// than its place, reaching into its neighbours and past the tile that
// erases it, or smaller, leaving stale pixels beside it. At a whole-number
// scale every cell is that many pixels, as before. The edges are those of the
// output's grid: grid is where the canvas's logical (0, 0) lies on it, so
// that a subsurface's pixels fall on the output's own as the compositor
// places them (it rounds the same way).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/backend.h"

namespace pixels {

struct Canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0;   // in the buffer's own pixels
    int height = 0;
    int stride = 0;  // pixels from one row to the next
    int scale120 = 120;   // device pixels a logical pixel, in 120ths
    platform::Point grid;  // logical: the canvas's corner on its output's grid
};

constexpr int kScaleUnit = 120;  // the 120ths of a scale
inline bool IsWholeScale(int scale120) { return scale120 % kScaleUnit == 0; }

// The device edge of a logical column (X) or row (Y) of the canvas, and the
// logical column or row whose cell holds a device pixel.
int DeviceX(const Canvas& canvas, int logical);
int DeviceY(const Canvas& canvas, int logical);
int LogicalX(const Canvas& canvas, int device);
int LogicalY(const Canvas& canvas, int device);
// The buffer a surface of that logical size needs at that scale and place.
platform::Size DeviceSizeOf(platform::Size logical, int scale120, platform::Point grid = {});

// Each one draws in logical coordinates, clipped to clip and to the canvas,
// and answers the rectangle of the buffer's pixels it changed (empty when
// none), for the damage a compositor is told.
platform::Rect Fill(const Canvas& canvas, platform::Rect area, platform::Color color, platform::Rect clip);
// 1 bits in colour one, 0 bits in colour zero.
platform::Rect CopyMono(const Canvas& canvas, const platform::MonoImage& image, int sourceX, int sourceY,
                        platform::Rect dest, platform::Color one, platform::Color zero, platform::Rect clip);
// Colour pixels; those with 0xFF000000 set are transparent.
platform::Rect DrawPixels(const Canvas& canvas, const std::uint32_t* pixels, int width, int height,
                          platform::Point dest, platform::Rect clip);
// An 8-bit coverage mask (a glyph) laid on in color, in the buffer's own
// pixels: its top-left corner at dest, clipped to deviceClip.
platform::Rect BlendCoverage(const Canvas& canvas, const std::uint8_t* coverage, int width, int height,
                             int pitch, platform::Point dest, platform::Color color, platform::Rect deviceClip);

// The buffer's pixels that a logical rectangle covers.
platform::Rect ToDevice(const Canvas& canvas, platform::Rect logical);
inline bool IsEmpty(platform::Rect r) { return r.right <= r.left || r.bottom <= r.top; }
inline platform::Rect Intersect(platform::Rect a, platform::Rect b) {
    const platform::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                           std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? platform::Rect{} : r;
}
// The smallest rectangle holding both; an empty one adds nothing.
inline platform::Rect Union(platform::Rect a, platform::Rect b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return platform::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom)};
}

// Adds r to a list of parts that changed. A zik's old and new squares
// overlap: such rectangles become one where that adds little, so that the
// list stays short without growing much; beyond most rectangles the list is
// their bounding box.
void AddRect(std::vector<platform::Rect>& rects, platform::Rect r, std::size_t most);

}  // namespace pixels
