#include "platform/pixels/pixel_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr platform::Color W = 0xFFFFFF;
constexpr platform::Rect kEverywhere{-1000, -1000, 1000, 1000};

// a scale in 120ths
constexpr int k1 = 120, k1_5 = 180, k2 = 240;

struct Buffer {
    int width, height, scale120;
    platform::Point grid;
    std::vector<std::uint32_t> pixels;
    Buffer(int w, int h, int s, platform::Point g = {})
        : width(w), height(h), scale120(s), grid(g), pixels(static_cast<std::size_t>(w * h), 0) {}
    pixels::Canvas Canvas() { return pixels::Canvas{pixels.data(), width, height, width, scale120, grid}; }
    long Count(std::uint32_t colour) const { return std::count(pixels.begin(), pixels.end(), colour); }
    // One character a pixel: '#' white, '.' black, '?' anything else.
    std::string Rows() const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                out += p == W ? '#' : p == 0 ? '.' : '?';
            }
            out += '\n';
        }
        return out;
    }
};

// A 3 x 2 image: top row 101, bottom row 010.
const std::uint8_t kBits[] = {0b10100000, 0, 0b01000000, 0};
const platform::MonoImage kImage{1, 1, 3, 2, 2, kBits};

bool SameRect(platform::Rect a, platform::Rect b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PixelCanvas, MagnifiesMonochromeCopiesPixelForPixel) {
    Buffer b(8, 4, k2);
    const platform::Rect changed = pixels::CopyMono(b.Canvas(), kImage, 0, 0, {1, 0, 4, 2}, W, 0, kEverywhere);
    EXPECT_EQ(b.Rows(),
              "..##..##\n"
              "..##..##\n"
              "....##..\n"
              "....##..\n");
    EXPECT_TRUE(SameRect(changed, {2, 0, 8, 4}));
}

struct ClipCase {
    const char* name;
    platform::Rect dest;
    platform::Rect clip;
    const char* rows;
    platform::Rect changed;
};

TEST(PixelCanvas, ClipsCopiesToTheClipAndTheBuffer) {
    const ClipCase cases[] = {
        {"clip keeps the left column", {0, 0, 3, 2}, {0, 0, 1, 2}, "#...\n....\n", {0, 0, 1, 2}},
        {"left of the buffer", {-1, 0, 2, 2}, kEverywhere, ".#..\n#...\n", {0, 0, 2, 2}},
        {"past the bottom right", {2, 1, 5, 3}, kEverywhere, "....\n..#.\n", {2, 1, 4, 2}},
        {"wholly outside", {10, 10, 13, 12}, kEverywhere, "....\n....\n", {}},
    };
    for (const ClipCase& c : cases) {
        Buffer b(4, 2, k1);
        const platform::Rect changed = pixels::CopyMono(b.Canvas(), kImage, 0, 0, c.dest, W, 0, c.clip);
        EXPECT_EQ(b.Rows(), c.rows) << c.name;
        EXPECT_TRUE(SameRect(changed, c.changed)) << c.name;
    }
}

TEST(PixelCanvas, LeavesTransparentColourPixelsAlone) {
    Buffer wide(4, 2, k2);
    const std::uint32_t icon[] = {W, 0xFF000000u};
    pixels::Fill(wide.Canvas(), {0, 0, 2, 1}, 0x123456, kEverywhere);
    pixels::DrawPixels(wide.Canvas(), icon, 2, 1, {0, 0}, kEverywhere);
    EXPECT_EQ(wide.Rows(), "##??\n##??\n");
}

TEST(PixelCanvas, BlendsCoverageByItsAlpha) {
    Buffer b(3, 1, k1);
    const std::uint8_t glyph[] = {0, 255, 128};
    pixels::BlendCoverage(b.Canvas(), glyph, 3, 1, 3, {0, 0}, W, {0, 0, 3, 1});
    EXPECT_EQ(b.pixels[0], 0u);
    EXPECT_EQ(b.pixels[1], W);
    EXPECT_EQ(b.pixels[2], 0x808080u);
}

// At 1.5 a logical pixel is 2 or 1 device pixels, its edges rounded to the
// nearest (halves away from 0): every bitmap pixel is magnified by a whole
// factor, none blended.
TEST(PixelCanvas, MagnifiesEachPixelByAWholeFactorAtAFractionalScale) {
    Buffer b(5, 3, k1_5);
    const platform::Rect changed = pixels::CopyMono(b.Canvas(), kImage, 0, 0, {0, 0, 3, 2}, W, 0, kEverywhere);
    EXPECT_EQ(b.Rows(),
              "##.##\n"
              "##.##\n"
              "..#..\n");
    EXPECT_TRUE(SameRect(changed, {0, 0, 5, 3}));
}

// A logical rectangle is 1.5 times its size in device pixels wherever it
// lies, its own grid's place (a subsurface's) too.
TEST(PixelCanvas, FillsCoverTheScaledSizeAtAFractionalScale) {
    struct Case {
        platform::Point at;
        platform::Point grid;
    };
    for (const Case& c : {Case{{0, 0}, {}}, Case{{1, 1}, {}}, Case{{3, 6}, {}}, Case{{2, 2}, {7, 3}}}) {
        Buffer b(40, 40, k1_5, c.grid);
        const platform::Rect changed =
            pixels::Fill(b.Canvas(), {c.at.x, c.at.y, c.at.x + 10, c.at.y + 10}, W, kEverywhere);
        EXPECT_EQ(b.Count(W), 15 * 15) << c.at.x << "," << c.at.y << " on " << c.grid.x << "," << c.grid.y;
        EXPECT_EQ(changed.Width(), 15);
        EXPECT_EQ(changed.Height(), 15);
    }
    const platform::Size size = pixels::DeviceSizeOf({1280, 800}, k1_5);
    EXPECT_EQ(size.width, 1920);
    EXPECT_EQ(size.height, 1200);
}

// Copies side by side, as ziks and their erasing tiles lie, meet with no
// gap and no overlap at 1.5 and 1.25, at any place: each covers what its
// neighbour leaves, and a tile over a copy's place takes all of it away.
TEST(PixelCanvas, NeighbouringCopiesLeaveNoSeamAtAFractionalScale) {
    const std::uint8_t ones[] = {0xE0, 0, 0xE0, 0};
    const platform::MonoImage solid{2, 1, 3, 2, 2, ones};
    const std::uint32_t colours[] = {W, W, W, W, W, W};
    constexpr std::uint32_t kUntouched = 0x123456;
    for (int scale : {k1_5, 150}) {
        for (int start : {0, 1, -2}) {
            Buffer b(60, 4, scale, {start, 0});
            std::fill(b.pixels.begin(), b.pixels.end(), kUntouched);
            int right = -1;
            for (int x = 0; x < 30; x += 3) {
                // mono copies and colour ones in turn
                const platform::Rect r =
                    (x / 3) % 2 == 0 ? pixels::CopyMono(b.Canvas(), solid, 0, 0, {x, 0, x + 3, 2}, W, 0, kEverywhere)
                                     : pixels::DrawPixels(b.Canvas(), colours, 3, 2, {x, 0}, kEverywhere);
                if (right >= 0) {
                    EXPECT_EQ(r.left, right) << "scale " << scale << ", copy at " << x;
                }
                right = r.right;
            }
            long covered = 0;
            for (int x = 0; x < right; ++x) covered += b.pixels[static_cast<std::size_t>(x)] == W ? 1 : 0;
            EXPECT_EQ(covered, right) << "scale " << scale << ": a seam in the first row";
            for (int x = 0; x < 30; x += 3) pixels::Fill(b.Canvas(), {x, 0, x + 3, 2}, 0, kEverywhere);
            EXPECT_EQ(b.Count(W), 0) << "scale " << scale << ": the tiles left part of a copy";
        }
    }
}

}  // namespace
