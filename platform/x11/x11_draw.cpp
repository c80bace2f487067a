// The core's drawing, on windows that are still ours, through Drawing.
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_drawing_copy.h"

namespace x11 {

bool X11Backend::DrawsNew(platform::NativeWindow window) {
    if (display_ == nullptr || window == 0) return false;
    if (Find(window) == nullptr) return false;
    lastDrawn_ = static_cast<Window>(window);
    return true;
}

void X11Backend::FillRect(platform::NativeWindow window, platform::Rect area, platform::Color color,
                          platform::Rect clip) {
    if (Draws(window)) drawing_.FillRect(window, area, color, clip);
}

void X11Backend::CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX,
                          int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                          platform::Rect clip) {
    if (Draws(window)) drawing_.CopyMono(window, image, sourceX, sourceY, dest, one, zero, clip);
}

// Needs no window check: the image cache belongs to the display, and an id that is not in it is
// ignored.
void X11Backend::ForgetImage(std::uint32_t imageId) { drawing_.ForgetImage(imageId); }

void X11Backend::DrawPixels(platform::NativeWindow window, const std::uint32_t* pixels, int width, int height,
                            platform::Point dest, platform::Rect clip) {
    if (Draws(window)) drawing_.DrawPixels(window, pixels, width, height, dest, clip);
}

// Measuring needs a font but no window, so neither this nor TextWidth goes through Draws.
platform::FontMetrics X11Backend::MeasureFont(const platform::FontSpec& font) { return drawing_.MeasureFont(font); }

int X11Backend::TextWidth(const platform::FontSpec& font, std::string_view utf8) {
    return drawing_.TextWidth(font, utf8);
}

void X11Backend::DrawText(platform::NativeWindow window, const platform::FontSpec& font, platform::Point origin,
                          std::string_view utf8, platform::Color color, platform::Rect clip) {
    if (Draws(window)) drawing_.DrawText(window, font, origin, utf8, color, clip);
}

// Works only after Drawing::Open, which sets the visual that the colour is converted for.
unsigned long X11Backend::PixelOf(platform::Color color) { return drawing_.PixelOf(color); }

}  // namespace x11
