/*
 * Measures and draws UTF-8 text with the faces fontconfig picks and FreeType renders, one for each
 * device pixel size and weight. Measure, Width and Draw all begin with FaceOf, which opens the
 * libraries on first use and remembers its answer, a failure included, until Release. Faces work
 * in device pixels: Measure and Width divide by the scale on the way out, while Draw multiplies
 * its origin by it on the way in. Advances are added up in whole device pixels.
 */
#include "platform/wayland/wayland_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace wayland {
namespace {

// As on X11: the classic 8-point dialog font stood 13 pixels high at 96
// dots per inch; a sans-serif face at 4/3 pixel per point comes out close.
int PixelSizeOf(int pointSize) {
    if (pointSize <= 0) pointSize = 8;
    // Rounds to the nearest pixel: 8 points give 33 / 3 = 11, and 10 points give 41 / 3 = 13.
    return std::max(6, (pointSize * 4 + 1) / 3);
}

// Answered by Measure when no face opens, so that a layout still has sizes to work with; Width
// then counts its average width once for each byte.
constexpr platform::FontMetrics kNoFontMetrics{13, 11, 6, 12};

// The next code point of UTF-8 text; U+FFFD for a broken sequence.
char32_t NextCodePoint(std::string_view text, std::size_t* at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(*at);
    int length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
    if (length == 0 || *at + static_cast<std::size_t>(length) > text.size()) {
        // Steps over one byte only, so that decoding can pick up at the next lead byte and the
        // callers' loops still move on.
        ++*at;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload. For E2 82 AC it is 0x7F >> 3 = 0x0F, which leaves 2;
    // the two 6-bit groups that follow make it 0x20AC.
    char32_t cp = length == 1 ? first : first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(*at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++*at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    *at += static_cast<std::size_t>(length);
    return cp;
}

// FreeType's 26.6 fixed point has 64 units to the pixel; this rounds up, so 64 gives 1 and 65
// gives 2.
int Ceil26(long value) { return static_cast<int>((value + 63) >> 6); }

}  // namespace

struct Fonts::Face {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
    int maxAdvance = 0;
    std::unordered_map<char32_t, int> advances;
};

void Fonts::Release() {
    // Faces go before the library: FT_Done_FreeType frees those still open, which would leave
    // these pointers dangling. A null entry is a failure that FaceOf remembered.
    for (auto& [key, face] : faces_) {
        if (face != nullptr && face->face != nullptr) FT_Done_Face(face->face);
        delete face;
    }
    faces_.clear();
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
    library_ = nullptr;
    if (fontconfigOpen_) FcFini();
    fontconfigOpen_ = false;
    triedLibrary_ = false;
}

// fontconfig's sans-serif at that size and weight, as Xft would pick it.
Fonts::Face* Fonts::FaceOf(const platform::FontSpec& font, int scale) {
    const std::pair<int, bool> key{PixelSizeOf(font.pointSize) * std::max(1, scale), font.bold};
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second;
    // The entry is made null before anything is tried, so each early return below leaves the
    // failure cached. The reference stays good because std::map does not move its elements.
    Face*& slot = faces_[key];
    if (!triedLibrary_) {
        triedLibrary_ = true;
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0) library_ = library;
        fontconfigOpen_ = FcInit() != 0;
        if (library_ == nullptr || !fontconfigOpen_) std::fprintf(stderr, "scurrimps: no fonts; dialogs show no text\n");
    }
    if (library_ == nullptr) return nullptr;
    const std::string name = "sans-serif:pixelsize=" + std::to_string(key.first) +
                             (font.bold ? ":weight=bold" : ":weight=regular");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (pattern == nullptr) return nullptr;
    // FcFontMatch expects both substitutions done first: the configured rules, then defaults for
    // what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    // The file name belongs to match, so match is destroyed only after FT_New_Face has used it.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(static_cast<FT_Library>(library_), reinterpret_cast<const char*>(file), index, &face) != 0)
            face = nullptr;
    }
    FcPatternDestroy(match);
    if (face == nullptr) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(key.first)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    slot = new Face;
    slot->face = face;
    slot->ascent = Ceil26(face->size->metrics.ascender);
    // FreeType counts the descender upward from the baseline, so it is normally negative and is
    // turned round here.
    slot->descent = Ceil26(-face->size->metrics.descender);
    slot->maxAdvance = Ceil26(face->size->metrics.max_advance);
    return slot;
}

// Device pixels, rounded to the nearest. A glyph that fails to load is cached as 0, which agrees
// with Draw, where it does not move the pen.
int Fonts::Advance(Face& face, char32_t codePoint) {
    auto found = face.advances.find(codePoint);
    if (found != face.advances.end()) return found->second;
    int advance = 0;
    if (FT_Load_Char(face.face, codePoint, FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((face.face->glyph->advance.x + 32) >> 6);
    face.advances[codePoint] = advance;
    return advance;
}

platform::FontMetrics Fonts::Measure(const platform::FontSpec& font, int scale) {
    Face* face = FaceOf(font, scale);
    if (face == nullptr) return kNoFontMetrics;
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int letters = 0;
    for (char c : kLetters) letters += Advance(*face, static_cast<char32_t>(c));
    // Rounds up, so that nothing is cut off: 21 device pixels at scale 2 are 11 logical ones.
    const auto logical = [scale](int pixels) { return (pixels + scale - 1) / scale; };
    platform::FontMetrics metrics;
    metrics.ascent = logical(face->ascent);
    metrics.height = logical(face->ascent + face->descent);
    // over the 52 letters, halved with rounding, as the platform takes it
    metrics.averageCharWidth = (letters / scale / 26 + 1) / 2;
    metrics.maxCharWidth = logical(face->maxAdvance);
    return metrics;
}

int Fonts::Width(const platform::FontSpec& font, std::string_view utf8, int scale) {
    Face* face = FaceOf(font, scale);
    if (face == nullptr) return kNoFontMetrics.averageCharWidth * static_cast<int>(utf8.size());
    int width = 0;
    for (std::size_t at = 0; at < utf8.size();) width += Advance(*face, NextCodePoint(utf8, &at));
    return (width + scale - 1) / scale;
}

platform::Rect Fonts::Draw(const pixels::Canvas& canvas, const platform::FontSpec& font, platform::Point origin,
                           std::string_view utf8, platform::Color color, platform::Rect clip) {
    Face* face = FaceOf(font, canvas.scale);
    if (face == nullptr || utf8.empty()) return {};
    const platform::Rect deviceClip = pixels::ToDevice(canvas, clip);
    int penX = origin.x * canvas.scale;
    // FreeType places glyphs from the baseline, one ascent below the top-left corner the caller
    // gives.
    const int baseline = origin.y * canvas.scale + face->ascent;
    platform::Rect changed;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, &at);
        if (FT_Load_Char(face->face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot glyph = face->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // A glyph without a gray bitmap, such as a space, draws nothing but still moves the pen
        // below.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
            changed = pixels::Union(
                changed, pixels::BlendCoverage(canvas, bitmap.buffer, static_cast<int>(bitmap.width),
                                               static_cast<int>(bitmap.rows), bitmap.pitch,
                                               {penX + glyph->bitmap_left, baseline - glyph->bitmap_top}, color,
                                               deviceClip));
        }
        penX += static_cast<int>((glyph->advance.x + 32) >> 6);
    }
    return changed;
}

}  // namespace wayland
