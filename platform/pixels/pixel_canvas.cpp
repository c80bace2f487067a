/*
 * Draws by first cutting the target down to a rectangle of buffer pixels, then walking that
 * rectangle row by row. Fill, CopyMono and DrawPixels take logical positions and clip through
 * Limit; the two that read a source find their way back to it with Logical. BlendCoverage stays in
 * buffer pixels and leaves the scale aside. The rectangle returned is the clipped target, so it
 * may include pixels that a transparent or missing source left as they were.
 */
#include "platform/pixels/pixel_canvas.h"

#include <algorithm>

namespace pixels {
namespace {

// The loops index the buffer unchecked and rely on this result lying inside the canvas. An empty
// overlap comes back as all zeros, so they do not run.
platform::Rect Limit(const Canvas& canvas, platform::Rect area, platform::Rect clip) {
    return Intersect(ToDevice(canvas, Intersect(area, clip)), platform::Rect{0, 0, canvas.width, canvas.height});
}

std::uint32_t& At(const Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.stride) +
                         static_cast<std::size_t>(x)];
}

// Floor division, for logical positions left of or above 0.
int Logical(const Canvas& canvas, int device) {
    // At scale 2, device -3 gives -((3 + 1) / 2) = -2, where plain division would give -1.
    return device >= 0 ? device / canvas.scale : -((-device + canvas.scale - 1) / canvas.scale);
}

// alpha runs from 0 to 255. Adding 127 rounds to the nearest value: 101 over 100 at alpha 128 is
// 25628 / 255, which becomes 101 instead of 100. The top byte of the result is 0.
std::uint32_t Mix(std::uint32_t under, std::uint32_t over, unsigned alpha) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned u = (under >> shift) & 0xFF;
        const unsigned o = (over >> shift) & 0xFF;
        out |= ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

platform::Rect ToDevice(const Canvas& canvas, platform::Rect logical) {
    const int s = std::max(1, canvas.scale);
    return platform::Rect{logical.left * s, logical.top * s, logical.right * s, logical.bottom * s};
}

platform::Rect Fill(const Canvas& canvas, platform::Rect area, platform::Color color, platform::Rect clip) {
    const platform::Rect r = Limit(canvas, area, clip);
    for (int y = r.top; y < r.bottom; ++y) std::fill(&At(canvas, r.left, y), &At(canvas, r.left, y) + r.Width(), color);
    return r;
}

platform::Rect CopyMono(const Canvas& canvas, const platform::MonoImage& image, int sourceX, int sourceY,
                        platform::Rect dest, platform::Color one, platform::Color zero, platform::Rect clip) {
    if (image.bits == nullptr) return {};
    const platform::Rect r = Limit(canvas, dest, clip);
    const int scale = std::max(1, canvas.scale);
    const int firstColumn = Logical(canvas, r.left);
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = sourceY + (Logical(canvas, y) - dest.top);
        if (sy < 0 || sy >= image.height) continue;
        const std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(sy) * image.bytesPerRow;
        std::uint32_t* out = &At(canvas, r.left, y);
        if (scale == 1) {
            const int first = sourceX + (r.left - dest.left);
            // A source start left of the image skips that many target pixels: first = -3 begins at
            // i = 3, which reads column 0.
            const int from = std::max(0, -first);
            const int to = std::min(r.Width(), image.width - first);
            for (int i = from; i < to; ++i) {
                const int sx = first + i;
                // The leftmost pixel is a byte's highest bit: sx = 10 tests 0x20 in byte 1.
                out[i] = (row[sx >> 3] & (0x80u >> (sx & 7))) != 0 ? one : zero;
            }
            continue;
        }
        // one source bit a logical column, scale device pixels wide
        int used = r.left - firstColumn * scale;
        for (int x = r.left, column = firstColumn; x < r.right; ++column) {
            // The canvas edge can cut the last column: 7 pixels at scale 3 are drawn as runs of 3,
            // 3 and 1.
            const int run = std::min(scale - used, r.right - x);
            const int sx = sourceX + (column - dest.left);
            if (sx >= 0 && sx < image.width) {
                const std::uint32_t colour = ((row[sx >> 3] >> (7 - (sx & 7))) & 1) != 0 ? one : zero;
                for (int k = 0; k < run; ++k) out[k] = colour;
            }
            // Moves on for columns outside the image too, so that out stays in step with x.
            out += run;
            x += run;
            used = 0;
        }
    }
    return r;
}

platform::Rect DrawPixels(const Canvas& canvas, const std::uint32_t* pixels, int width, int height,
                          platform::Point dest, platform::Rect clip) {
    if (pixels == nullptr) return {};
    const platform::Rect r =
        Limit(canvas, platform::Rect{dest.x, dest.y, dest.x + width, dest.y + height}, clip);
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = Logical(canvas, y) - dest.y;
        for (int x = r.left; x < r.right; ++x) {
            // Source rows lie width pixels apart, without padding. At scale 2 with dest.x = 5,
            // device columns 12 and 13 both read source column 1.
            const std::uint32_t p = pixels[sy * width + (Logical(canvas, x) - dest.x)];
            if ((p & 0xFF000000u) == 0) At(canvas, x, y) = p;
        }
    }
    return r;
}

platform::Rect BlendCoverage(const Canvas& canvas, const std::uint8_t* coverage, int width, int height,
                             int pitch, platform::Point dest, platform::Color color, platform::Rect deviceClip) {
    if (coverage == nullptr) return {};
    const platform::Rect r = Intersect(Intersect(platform::Rect{dest.x, dest.y, dest.x + width, dest.y + height},
                                                 deviceClip),
                                       platform::Rect{0, 0, canvas.width, canvas.height});
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint8_t* row = coverage + static_cast<std::ptrdiff_t>(y - dest.y) * pitch;
        for (int x = r.left; x < r.right; ++x) {
            // r lies within the mask, so the index is not negative even when dest is: with dest.x
            // = -4, x = 0 reads mask column 4.
            const unsigned alpha = row[x - dest.x];
            if (alpha == 0) continue;
            std::uint32_t& p = At(canvas, x, y);
            p = alpha == 255 ? color : Mix(p, color, alpha);
        }
    }
    return r;
}

}  // namespace pixels
