// Software drawing into a buffer of 0x00RRGGBB pixels: what a backend does
// that has no server to draw for it (the headless one, and Wayland's shared
// memory buffers). The core draws in logical pixels; a canvas magnifies them
// by its whole-number scale, pixel for pixel.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/core/backend.h"

namespace pixels {

struct Canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0;   // in the buffer's own pixels
    int height = 0;
    int stride = 0;  // pixels from one row to the next
    int scale = 1;
};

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

}  // namespace pixels
