#include <algorithm>
#include <string>

#include "platform/x11/x11_drawing.h"
#include "platform/x11/x11_font_match.h"
#include "platform/x11/x11_xft.h"

namespace x11 {
namespace {

// The classic 8-point dialog font stood 13 pixels high at 96 dots per inch;
// a sans-serif face at 4/3 pixel per point comes out close to it.
int PixelSizeOf(int pointSize) {
    if (pointSize <= 0) pointSize = 8;
    return std::max(6, (pointSize * 4 + 1) / 3);
}

// Without any font the layout still needs sizes near the classic ones.
constexpr platform::FontMetrics kNoFontMetrics{13, 11, 6, 12};

const FcChar8* Bytes(std::string_view text) { return reinterpret_cast<const FcChar8*>(text.data()); }

}  // namespace

// Every face ("MS Sans Serif", "Helv", ...) is fontconfig's sans-serif, at
// the scale's multiple of its size: on a dense screen text is drawn sharp,
// not magnified.
Drawing::FontKey Drawing::KeyOf(const platform::FontSpec& font) const {
    return {(*map_).ToScreen(PixelSizeOf(font.pointSize)), font.bold};
}

std::string Drawing::NameOf(FontKey key) {
    return "sans-serif:pixelsize=" + std::to_string(key.first) + (key.second ? ":weight=bold" : ":weight=regular");
}

// Opened when first asked for, unless prepared.
XftFont* Drawing::FontOf(const platform::FontSpec& font) {
    if (display_ == nullptr) return nullptr;
    const FontKey key = KeyOf(font);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    const XftLibrary* xft = Xft();
    if (xft == nullptr) return nullptr;
    XftFont* opened = xft->fontOpenName(display_, screen_, NameOf(key).c_str());
    fonts_[key] = opened;
    return opened;
}

void Drawing::PrepareFonts(const std::vector<platform::FontSpec>& fonts) {
    if (display_ == nullptr) return;
    const XftLibrary* xft = Xft();
    if (xft == nullptr) return;
    std::vector<FontKey> keys;
    std::vector<std::string> names;
    for (const platform::FontSpec& font : fonts) {
        const FontKey key = KeyOf(font);
        if (fonts_.count(key) != 0 || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
        names.push_back(NameOf(key));
    }
    if (keys.empty()) return;
    const std::vector<std::string> matches = MatchFontsInChild(*xft, DisplayString(display_), screen_, names);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        FcPattern* pattern = xft->nameParse(reinterpret_cast<const FcChar8*>(matches[i].c_str()));
        if (pattern == nullptr) continue;
        // the font keeps the pattern it opened from
        if (XftFont* opened = xft->fontOpenPattern(display_, pattern)) {
            fonts_[keys[i]] = opened;
        } else {
            xft->patternDestroy(pattern);
        }
    }
}

platform::FontMetrics Drawing::MeasureFont(const platform::FontSpec& font) {
    XftFont* face = FontOf(font);
    if (face == nullptr) return kNoFontMetrics;
    // The average width as the platform takes it for dialog units: over the
    // 52 letters, halved with rounding. Measures in logical pixels, rounded
    // up, so that the text fits the layout made from them.
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    XGlyphInfo extents{};
    Xft()->textExtentsUtf8(display_, face, Bytes(kLetters), static_cast<int>(kLetters.size()), &extents);
    const int scale = (*map_).Scale();
    const auto logical = [scale](int pixels) { return (pixels + scale - 1) / scale; };
    platform::FontMetrics metrics;
    metrics.ascent = logical(face->ascent);
    metrics.height = logical(face->ascent + face->descent);
    metrics.averageCharWidth = (extents.xOff / scale / 26 + 1) / 2;
    metrics.maxCharWidth = logical(face->max_advance_width);
    return metrics;
}

int Drawing::TextWidth(const platform::FontSpec& font, std::string_view utf8) {
    XftFont* face = FontOf(font);
    if (face == nullptr) return kNoFontMetrics.averageCharWidth * static_cast<int>(utf8.size());
    if (utf8.empty()) return 0;
    XGlyphInfo extents{};
    Xft()->textExtentsUtf8(display_, face, Bytes(utf8), static_cast<int>(utf8.size()), &extents);
    const int scale = (*map_).Scale();
    return (extents.xOff + scale - 1) / scale;
}

void Drawing::DrawText(Window window, const platform::FontSpec& font, platform::Point origin,
                       std::string_view utf8, platform::Color color, platform::Rect clip) {
    if (display_ == nullptr || utf8.empty() || clip.right <= clip.left || clip.bottom <= clip.top) return;
    XftFont* face = FontOf(font);
    const XftColor* ink = TextColorOf(color);
    if (face == nullptr || ink == nullptr) return;
    XftDraw*& textDraw = textDraws_[window];  // made on the window's first text
    if (textDraw == nullptr) {
        textDraw = Xft()->drawCreate(display_, window, visual_, colormap_);
        if (textDraw == nullptr) {
            textDraws_.erase(window);
            return;
        }
    }
    const platform::Rect onScreen = (*map_).ToScreen(clip);
    XRectangle area{static_cast<short>(std::clamp(onScreen.left, -32768, 32767)),
                    static_cast<short>(std::clamp(onScreen.top, -32768, 32767)),
                    static_cast<unsigned short>(std::min(onScreen.Width(), 65535)),
                    static_cast<unsigned short>(std::min(onScreen.Height(), 65535))};
    Xft()->drawSetClipRectangles(textDraw, 0, 0, &area, 1);
    Xft()->drawStringUtf8(textDraw, ink, face, (*map_).ToScreen(origin.x),
                          (*map_).ToScreen(origin.y) + face->ascent, Bytes(utf8),
                          static_cast<int>(utf8.size()));
}

const XftColor* Drawing::TextColorOf(platform::Color color) {
    auto found = textColors_.find(color);
    if (found != textColors_.end()) return &found->second;
    XRenderColor wanted{static_cast<unsigned short>(((color >> 16) & 0xFF) * 257),
                        static_cast<unsigned short>(((color >> 8) & 0xFF) * 257),
                        static_cast<unsigned short>((color & 0xFF) * 257), 0xFFFF};
    XftColor allocated{};
    const XftLibrary* xft = Xft();
    if (xft == nullptr || !xft->colorAllocValue(display_, visual_, colormap_, &wanted, &allocated)) return nullptr;
    return &(textColors_[color] = allocated);
}

}  // namespace x11
