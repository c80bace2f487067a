// The system icons in the platform's sixteen colours, drawn from shapes and
// small glyphs, each in a black outline: a red octagonal stop sign with a
// white "STOP", a yellow disc with a black "!", a blue disc with a white "i"
// and a green disc with a white "?".
#include "platform/core/gdi/icons_art.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/constants.h"
#include "platform/core/gdi/gdi_internal.h"

namespace platform {
namespace {

constexpr std::uint32_t kTransparent = 0xFF000000;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x008000;

// Shapes are given in continuous coordinates: pixel (x, y) covers the square
// from (x, y) to (x + 1, y + 1) and belongs to a shape that holds its centre.
constexpr double kCentre = 15.5;
constexpr double kRadius = 15.5;

class Canvas {
public:
    Canvas() : pixels_(kIconSize * kIconSize, kTransparent) {}

    template <class Inside>
    void Paint(std::uint32_t color, Inside inside) {
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x)
                if (inside(x + 0.5, y + 0.5)) pixels_[static_cast<std::size_t>(y * kIconSize + x)] = color;
    }

    void Disc(double cx, double cy, double r, std::uint32_t color) {
        Paint(color, [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }

    // A glyph drawn with 'X' for set pixels, its top-left pixel at (left, top).
    void Glyph(int left, int top, std::initializer_list<const char*> rows, std::uint32_t color) {
        int y = top;
        for (const char* row : rows) {
            for (int x = 0; row[x] != 0; ++x)
                if (row[x] == 'X') pixels_[static_cast<std::size_t>(y * kIconSize + left + x)] = color;
            ++y;
        }
    }

    std::vector<std::uint32_t> Take() { return std::move(pixels_); }

private:
    std::vector<std::uint32_t> pixels_;
};

// A disc with a black outline.
void OutlinedDisc(Canvas& canvas, std::uint32_t fill) {
    canvas.Disc(kCentre, kCentre, kRadius, kBlack);
    canvas.Disc(kCentre, kCentre, kRadius - 1.2, fill);
}

// Inside the stop sign's regular octagon shrunk by inset pixels.
bool InOctagon(double x, double y, double inset) {
    constexpr double kHalf = 16.0, kCorner = 9.4;  // a regular octagon's corner cut
    double dx = std::abs(x - 16.0), dy = std::abs(y - 16.0);
    double half = kHalf - inset;
    return dx <= half && dy <= half && dx + dy <= 2 * kHalf - kCorner - inset * std::sqrt(2.0);
}

// The stop sign: black outside, then a white line, red inside, with "STOP"
// across it in white.
std::vector<std::uint32_t> Stop() {
    Canvas canvas;
    canvas.Paint(kBlack, [](double x, double y) { return InOctagon(x, y, 0); });
    canvas.Paint(kWhite, [](double x, double y) { return InOctagon(x, y, 1); });
    canvas.Paint(kRed, [](double x, double y) { return InOctagon(x, y, 2); });
    canvas.Glyph(4, 11, {
        ".XXXX.XXXXXX..XXX..XXXX.",
        "XX......XX...XX.XX.XX.XX",
        "XX......XX...XX.XX.XX.XX",
        "XX......XX...XX.XX.XX.XX",
        ".XXX....XX...XX.XX.XXXX.",
        "...XX...XX...XX.XX.XX...",
        "...XX...XX...XX.XX.XX...",
        "...XX...XX...XX.XX.XX...",
        "XXXX....XX....XXX..XX...",
    }, kWhite);
    return canvas.Take();
}

std::vector<std::uint32_t> Exclamation() {
    Canvas canvas;
    OutlinedDisc(canvas, kYellow);
    canvas.Glyph(14, 7, {
        "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", ".X.", ".X.", ".X.", ".X.", "...", "...",
        "XXX", "XXX", "XXX",
    }, kBlack);
    return canvas.Take();
}

std::vector<std::uint32_t> Information() {
    Canvas canvas;
    OutlinedDisc(canvas, kBlue);
    canvas.Glyph(12, 5, {
        "..XXX..",
        "..XXX..",
        "..XXX..",
        ".......",
        ".......",
        "XXXXX..",
        "XXXXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "..XXX..",
        "XXXXXXX",
        "XXXXXXX",
    }, kWhite);
    return canvas.Take();
}

std::vector<std::uint32_t> Question() {
    Canvas canvas;
    OutlinedDisc(canvas, kGreen);
    canvas.Glyph(10, 6, {
        "...XXXXX...",
        "..XXXXXXX..",
        ".XXX...XXX.",
        ".XXX...XXX.",
        ".......XXX.",
        "......XXX..",
        ".....XXX...",
        "....XXX....",
        "....XXX....",
        "....XXX....",
        "...........",
        "...........",
        "....XXX....",
        "....XXX....",
        "....XXX....",
    }, kWhite);
    return canvas.Take();
}

}  // namespace

std::vector<std::uint32_t> PaintSystemIcon(WORD id) {
    switch (id) {
        case IDI_HAND: return Stop();
        case IDI_EXCLAMATION: return Exclamation();
        case IDI_ASTERISK: return Information();
        case IDI_QUESTION: return Question();
        default: return {};
    }
}

}  // namespace platform
