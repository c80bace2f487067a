#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/wayland/wayland_text.h"

namespace {

// The rows of a canvas that hold ink: the height of the text drawn in it.
int InkRows(const std::vector<std::uint32_t>& pixels, int width) {
    int first = -1, last = -1;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == 0xFFFFFF) continue;
        const int row = static_cast<int>(i) / width;
        if (first < 0) first = row;
        last = row;
    }
    return first < 0 ? 0 : last - first + 1;
}

int DrawnHeight(wayland::Fonts& fonts, int scale120) {
    const platform::FontSpec font{"MS Sans Serif", 8, false};
    const platform::FontMetrics metrics = fonts.Measure(font, scale120);
    const int width = fonts.Width(font, "EH", scale120);
    const platform::Size size = pixels::DeviceSizeOf({width, metrics.height}, scale120);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                                      0xFFFFFF);
    const pixels::Canvas canvas{pixels.data(), size.width, size.height, size.width, scale120, {}};
    fonts.Draw(canvas, font, {0, 0}, "EH", 0x000000, {0, 0, width, metrics.height});
    return InkRows(pixels, size.width);
}

// At 1.5 the face is rendered at one and a half times its size, not drawn at
// 1 and magnified: its capitals stand 1.5 times as many device pixels high,
// and its logical metrics stay those of scale 1 within a pixel.
TEST(WaylandText, TextIsRenderedAtAFractionalScale) {
    wayland::Fonts fonts;
    const platform::FontSpec font{"MS Sans Serif", 8, false};
    const int at1 = DrawnHeight(fonts, 120);
    const int at1_5 = DrawnHeight(fonts, 180);
    ASSERT_GT(at1, 4) << "no font drew the text";
    EXPECT_GE(at1_5 * 2, at1 * 3 - 2) << at1 << " rows at 1, " << at1_5 << " at 1.5";
    EXPECT_LE(at1_5 * 2, at1 * 3 + 2) << at1 << " rows at 1, " << at1_5 << " at 1.5";
    const platform::FontMetrics one = fonts.Measure(font, 120), fractional = fonts.Measure(font, 180);
    EXPECT_LE(std::abs(one.height - fractional.height), 1);
    EXPECT_LE(std::abs(one.averageCharWidth - fractional.averageCharWidth), 1);
}

}  // namespace
