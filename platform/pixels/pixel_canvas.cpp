#include "platform/pixels/pixel_canvas.h"

#include <algorithm>
#include <vector>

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

int ScaleOf(const Canvas& canvas) { return std::max(kScaleUnit, canvas.scale120); }

// A logical place on the output's grid in device pixels, rounded to the
// nearest, halves away from 0 (as the compositor rounds a subsurface's place).
int Edge(long long logical, int scale120) {
    const long long v = logical * scale120;
    return static_cast<int>(v >= 0 ? (v + kScaleUnit / 2) / kScaleUnit : -((-v + kScaleUnit / 2) / kScaleUnit));
}

// The logical place on the grid whose cell holds a device pixel: the last
// one whose edge is at or before it.
int Cell(int device, int scale120) {
    const long long scaled = static_cast<long long>(device) * kScaleUnit;
    long long cell = scaled >= 0 ? scaled / scale120 : -((-scaled + scale120 - 1) / scale120);
    while (Edge(cell + 1, scale120) <= device) ++cell;
    while (Edge(cell, scale120) > device) --cell;
    return static_cast<int>(cell);
}

int ToEdge(int logical, int origin, int scale120) {
    return Edge(static_cast<long long>(logical) + origin, scale120) - Edge(origin, scale120);
}
int ToCell(int device, int origin, int scale120) { return Cell(device + Edge(origin, scale120), scale120) - origin; }

// The logical columns that the device columns [left, right) fall in, each
// with its device columns there: worked out once a copy, not once a row.
struct Run {
    int column, from, to;
};
std::vector<Run> ColumnsOf(const Canvas& canvas, int left, int right) {
    std::vector<Run> runs;
    int column = LogicalX(canvas, left);
    for (int x = left; x < right; ++column) {
        const int to = std::min(right, DeviceX(canvas, column + 1));
        runs.push_back(Run{column, x, to});
        x = to;
    }
    return runs;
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

int DeviceX(const Canvas& canvas, int logical) { return ToEdge(logical, canvas.grid.x, ScaleOf(canvas)); }
int DeviceY(const Canvas& canvas, int logical) { return ToEdge(logical, canvas.grid.y, ScaleOf(canvas)); }
int LogicalX(const Canvas& canvas, int device) { return ToCell(device, canvas.grid.x, ScaleOf(canvas)); }
int LogicalY(const Canvas& canvas, int device) { return ToCell(device, canvas.grid.y, ScaleOf(canvas)); }

platform::Size DeviceSizeOf(platform::Size logical, int scale120, platform::Point grid) {
    const int scale = std::max(kScaleUnit, scale120);
    return platform::Size{ToEdge(logical.width, grid.x, scale), ToEdge(logical.height, grid.y, scale)};
}

platform::Rect ToDevice(const Canvas& canvas, platform::Rect logical) {
    return platform::Rect{DeviceX(canvas, logical.left), DeviceY(canvas, logical.top), DeviceX(canvas, logical.right),
                          DeviceY(canvas, logical.bottom)};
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
    const bool single = canvas.scale120 == kScaleUnit;
    const std::vector<Run> runs = single ? std::vector<Run>{} : ColumnsOf(canvas, r.left, r.right);
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = sourceY + (LogicalY(canvas, y) - dest.top);
        if (sy < 0 || sy >= image.height) continue;
        const std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(sy) * image.bytesPerRow;
        std::uint32_t* out = &At(canvas, r.left, y);
        if (single) {
            const int first = sourceX + (r.left - dest.left);
            const int from = std::max(0, -first);
            const int to = std::min(r.Width(), image.width - first);
            for (int i = from; i < to; ++i) {
                const int sx = first + i;
                out[i] = (row[sx >> 3] & (0x80u >> (sx & 7))) != 0 ? one : zero;
            }
            continue;
        }
        // one source bit a logical column, its cell's device pixels wide
        for (const Run& run : runs) {
            const int sx = sourceX + (run.column - dest.left);
            if (sx < 0 || sx >= image.width) continue;
            const std::uint32_t colour = ((row[sx >> 3] >> (7 - (sx & 7))) & 1) != 0 ? one : zero;
            std::fill(out + (run.from - r.left), out + (run.to - r.left), colour);
        }
    }
    return r;
}

platform::Rect DrawPixels(const Canvas& canvas, const std::uint32_t* pixels, int width, int height,
                          platform::Point dest, platform::Rect clip) {
    if (pixels == nullptr) return {};
    const platform::Rect r =
        Limit(canvas, platform::Rect{dest.x, dest.y, dest.x + width, dest.y + height}, clip);
    const std::vector<Run> runs = ColumnsOf(canvas, r.left, r.right);
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(LogicalY(canvas, y) - dest.y) * width;
        for (const Run& run : runs) {
            const std::uint32_t p = row[run.column - dest.x];
            if ((p & 0xFF000000u) != 0) continue;
            for (int x = run.from; x < run.to; ++x) At(canvas, x, y) = p;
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

namespace {
long Area(const platform::Rect& r) { return static_cast<long>(r.Width()) * r.Height(); }
}  // namespace

void AddRect(std::vector<platform::Rect>& rects, platform::Rect r, std::size_t most) {
    if (IsEmpty(r)) return;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const platform::Rect& kept = rects[i];
        if (kept.left > r.right || r.left > kept.right || kept.top > r.bottom || r.top > kept.bottom) continue;
        const platform::Rect both = Union(kept, r);
        if (Area(both) > Area(rects[i]) + Area(r)) continue;
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
        AddRect(rects, both, most);
        return;
    }
    if (rects.size() >= most) {
        platform::Rect all = r;
        for (const platform::Rect& kept : rects) all = Union(all, kept);
        rects.assign(1, all);
        return;
    }
    rects.push_back(r);
}

}  // namespace pixels
