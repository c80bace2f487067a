// Text for the backends that draw their own: the faces that fontconfig
// gives for sans-serif (the X11 backend's too, through Xft), rendered by
// FreeType into a pixel canvas.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "platform/core/backend.h"
#include "platform/pixels/pixel_canvas.h"

namespace wayland {

struct FontLibraries;

class Fonts {
public:
    Fonts() = default;
    ~Fonts() { Release(); }
    // Lets go of every face and of the libraries; the next text opens them anew.
    void Release();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // In logical pixels, of the faces rendered at that scale (in 120ths:
    // 180 is 1.5, the faces at one and a half times their size).
    platform::FontMetrics Measure(const platform::FontSpec& font, int scale120);
    int Width(const platform::FontSpec& font, std::string_view utf8, int scale120);
    // origin is the text's top-left corner, logical; clip too. Answers the
    // buffer's pixels changed.
    platform::Rect Draw(const pixels::Canvas& canvas, const platform::FontSpec& font, platform::Point origin,
                        std::string_view utf8, platform::Color color, platform::Rect clip);

private:
    struct Face;
    Face* FaceOf(const platform::FontSpec& font, int scale120);
    int Advance(Face& face, char32_t codePoint);

    const FontLibraries* libraries_ = nullptr;  // loaded with the first face
    void* library_ = nullptr;                   // FT_Library
    bool triedLibrary_ = false;
    bool fontconfigOpen_ = false;
    std::map<std::pair<int, bool>, Face*> faces_;  // by pixel size and weight
};

}  // namespace wayland
