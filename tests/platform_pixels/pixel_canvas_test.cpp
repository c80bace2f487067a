/*
 * Checks the canvas drawing functions on a small in-memory buffer and compares the result as text,
 * one character a pixel. A Buffer owns the pixels and lends them out as a canvas, a draw call
 * changes them, and Rows() prints them. CopyMono also returns the rectangle it changed, in buffer
 * pixels, which is compared side by side. Blended values have no character of their own, so that
 * test reads the pixels directly.
 */
#include "platform/pixels/pixel_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr platform::Color W = 0xFFFFFF;
constexpr platform::Rect kEverywhere{-1000, -1000, 1000, 1000};

struct Buffer {
    int width, height, scale;
    std::vector<std::uint32_t> pixels;
    Buffer(int w, int h, int s) : width(w), height(h), scale(s), pixels(static_cast<std::size_t>(w * h), 0) {}
    // The canvas points into the vector, so the Buffer must outlive it. Width and height count
    // buffer pixels, after scaling.
    pixels::Canvas Canvas() { return pixels::Canvas{pixels.data(), width, height, width, scale}; }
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
    Buffer b(8, 4, 2);
    // At scale 2 the destination x from 1 to 4 becomes buffer columns 2 to 8, so the top row 101
    // prints as ##..## after two untouched columns.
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
    // With x from -1 the image's first column is lost, and its top row 101 leaves 01 in columns 0
    // and 1. A copy wholly outside reports an all-zero rectangle.
    const ClipCase cases[] = {
        {"clip keeps the left column", {0, 0, 3, 2}, {0, 0, 1, 2}, "#...\n....\n", {0, 0, 1, 2}},
        {"left of the buffer", {-1, 0, 2, 2}, kEverywhere, ".#..\n#...\n", {0, 0, 2, 2}},
        {"past the bottom right", {2, 1, 5, 3}, kEverywhere, "....\n..#.\n", {2, 1, 4, 2}},
        {"wholly outside", {10, 10, 13, 12}, kEverywhere, "....\n....\n", {}},
    };
    for (const ClipCase& c : cases) {
        Buffer b(4, 2, 1);
        const platform::Rect changed = pixels::CopyMono(b.Canvas(), kImage, 0, 0, c.dest, W, 0, c.clip);
        EXPECT_EQ(b.Rows(), c.rows) << c.name;
        EXPECT_TRUE(SameRect(changed, c.changed)) << c.name;
    }
}

TEST(PixelCanvas, LeavesTransparentColourPixelsAlone) {
    Buffer wide(4, 2, 2);
    const std::uint32_t icon[] = {W, 0xFF000000u};
    pixels::Fill(wide.Canvas(), {0, 0, 2, 1}, 0x123456, kEverywhere);
    pixels::DrawPixels(wide.Canvas(), icon, 2, 1, {0, 0}, kEverywhere);
    EXPECT_EQ(wide.Rows(), "##??\n##??\n");
}

TEST(PixelCanvas, BlendsCoverageByItsAlpha) {
    Buffer b(3, 1, 1);
    const std::uint8_t glyph[] = {0, 255, 128};
    pixels::BlendCoverage(b.Canvas(), glyph, 3, 1, 3, {0, 0}, W, {0, 0, 3, 1});
    EXPECT_EQ(b.pixels[0], 0u);
    EXPECT_EQ(b.pixels[1], W);
    // White at 128 of 255 over black gives 128, or 0x80, in each channel.
    EXPECT_EQ(b.pixels[2], 0x808080u);
}

}  // namespace
