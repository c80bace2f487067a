// Drawing on a window is drawing on each of its surfaces, in the surface's
// own coordinates; each surface keeps the damage for its next frame.
#include "platform/wayland/wayland_backend.h"

namespace wayland {
namespace {

// Turns window coordinates into a surface's own by taking off the surface's origin; the size stays
// the same. With the origin at x 100, a span from 110 to 150 becomes 10 to 50.
platform::Rect Shift(platform::Rect r, platform::Point by) {
    return platform::Rect{r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y};
}

}  // namespace

// Runs draw on each surface that can be drawn on now and hands its result to that surface's
// Damage, so draw must return what it changed in the surface's coordinates, not the window's.
template <class Draw>
void ForEachSurface(std::vector<std::unique_ptr<Surface>>& surfaces, const Draw& draw) {
    for (auto& surface : surfaces) {
        if (!surface->Drawable()) continue;
        const pixels::Canvas canvas = surface->Canvas();
        // Without pixels there is nothing to draw into, and no damage is recorded either.
        if (canvas.pixels == nullptr) continue;
        surface->Damage(draw(*surface, canvas));
    }
}

void WaylandBackend::FillRect(platform::NativeWindow window, platform::Rect area, platform::Color color,
                              platform::Rect clip) {
    WindowState* state = Find(window);
    if (state == nullptr) return;
    // The area and the clip must be shifted by the same origin, or the clip would cut in the wrong
    // place.
    ForEachSurface(state->surfaces, [&](Surface& s, const pixels::Canvas& canvas) {
        return pixels::Fill(canvas, Shift(area, s.origin), color, Shift(clip, s.origin));
    });
}

void WaylandBackend::CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX,
                              int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                              platform::Rect clip) {
    WindowState* state = Find(window);
    if (state == nullptr) return;
    // sourceX and sourceY count within the image, so they are passed on unshifted.
    ForEachSurface(state->surfaces, [&](Surface& s, const pixels::Canvas& canvas) {
        return pixels::CopyMono(canvas, image, sourceX, sourceY, Shift(dest, s.origin), one, zero,
                                Shift(clip, s.origin));
    });
}

void WaylandBackend::DrawPixels(platform::NativeWindow window, const std::uint32_t* colours, int width,
                                int height, platform::Point dest, platform::Rect clip) {
    WindowState* state = Find(window);
    if (state == nullptr) return;
    ForEachSurface(state->surfaces, [&](Surface& s, const pixels::Canvas& canvas) {
        return pixels::DrawPixels(canvas, colours, width, height, {dest.x - s.origin.x, dest.y - s.origin.y},
                                  Shift(clip, s.origin));
    });
}

// No window is given, so the backend's one Scale() applies; TextWidth takes the same, which keeps
// widths and metrics in step.
platform::FontMetrics WaylandBackend::MeasureFont(const platform::FontSpec& font) {
    return fonts_.Measure(font, Scale());
}

int WaylandBackend::TextWidth(const platform::FontSpec& font, std::string_view utf8) {
    return fonts_.Width(font, utf8, Scale());
}

void WaylandBackend::DrawText(platform::NativeWindow window, const platform::FontSpec& font,
                              platform::Point origin, std::string_view utf8, platform::Color color,
                              platform::Rect clip) {
    WindowState* state = Find(window);
    if (state == nullptr) return;
    // Each surface gets the whole string with its origin shifted, which may turn negative: text at
    // x 10 on a surface at 100 starts at -90.
    ForEachSurface(state->surfaces, [&](Surface& s, const pixels::Canvas& canvas) {
        return fonts_.Draw(canvas, font, {origin.x - s.origin.x, origin.y - s.origin.y}, utf8, color,
                           Shift(clip, s.origin));
    });
}

}  // namespace wayland
