// The system icons, drawn from shapes and small glyphs: a red stop disc with
// a white cross, a yellow warning triangle with "!", a blue disc with a white
// "i", and a white disc with a blue "?". Each casts a grey shadow down and to
// the right, as the platform's icons do on a grey dialog.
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
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kDarkRed = 0x800000;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kNavy = 0x000080;

// Shapes are given in continuous coordinates: pixel (x, y) covers the square
// from (x, y) to (x + 1, y + 1) and belongs to a shape that holds its centre.
constexpr double kCentre = 15.5;
constexpr double kRadius = 14.5;
constexpr double kShadowOffset = 2.0;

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

// A disc with a one-pixel outline and its shadow.
void ShadowedDisc(Canvas& canvas, std::uint32_t outline, std::uint32_t fill) {
    canvas.Disc(kCentre + kShadowOffset, kCentre + kShadowOffset, kRadius, kShadow);
    canvas.Disc(kCentre, kCentre, kRadius, outline);
    canvas.Disc(kCentre, kCentre, kRadius - 1.2, fill);
}

double DistanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    double px = ax + t * dx - x, py = ay + t * dy - y;
    return std::sqrt(px * px + py * py);
}

std::vector<std::uint32_t> Stop() {
    Canvas canvas;
    ShadowedDisc(canvas, kDarkRed, kRed);
    canvas.Paint(kWhite, [](double x, double y) {
        constexpr double a = 10.0, b = 21.0, halfWidth = 1.8;
        return DistanceToSegment(x, y, a, a, b, b) <= halfWidth ||
               DistanceToSegment(x, y, b, a, a, b) <= halfWidth;
    });
    return canvas.Take();
}

// The warning triangle with corners rounded by radius: its core triangle
// grown by that distance, moved by shift.
bool InTriangle(double x, double y, double radius, double shift) {
    struct Corner { double x, y; };
    const Corner corners[3] = {{kCentre, 4.5}, {27.5, 26.5}, {3.5, 26.5}};
    x -= shift;
    y -= shift;
    bool inside = true;
    double nearest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const Corner& a = corners[i];
        const Corner& b = corners[(i + 1) % 3];
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) inside = false;
        nearest = std::min(nearest, DistanceToSegment(x, y, a.x, a.y, b.x, b.y));
    }
    return inside || nearest <= radius;
}

std::vector<std::uint32_t> Exclamation() {
    Canvas canvas;
    canvas.Paint(kShadow, [](double x, double y) { return InTriangle(x, y, 2.6, kShadowOffset); });
    canvas.Paint(kBlack, [](double x, double y) { return InTriangle(x, y, 2.6, 0); });
    canvas.Paint(kYellow, [](double x, double y) { return InTriangle(x, y, 1.4, 0); });
    canvas.Glyph(14, 9, {
        "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", ".X.", ".X.", ".X.", "...", "...",
        "XXX", "XXX", "XXX",
    }, kBlack);
    return canvas.Take();
}

std::vector<std::uint32_t> Information() {
    Canvas canvas;
    ShadowedDisc(canvas, kNavy, kBlue);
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
    ShadowedDisc(canvas, kNavy, kWhite);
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
    }, kBlue);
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
