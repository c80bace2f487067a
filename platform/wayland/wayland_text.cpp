#include "platform/wayland/wayland_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/wayland/wayland_font_libraries.h"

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

int ScaleOf(int scale120) { return std::max(pixels::kScaleUnit, scale120); }
// Device pixels back in logical ones, rounded up: text never takes less room
// than it is drawn in.
int LogicalOf(int device, int scale120) {
    return static_cast<int>((static_cast<long long>(device) * pixels::kScaleUnit + scale120 - 1) / scale120);
}

}  // namespace

struct Fonts::Face {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
    int maxAdvance = 0;
    std::unordered_map<char32_t, int> advances;
};

void Fonts::Release() {
    for (auto& [key, face] : faces_) {
        if (face != nullptr && face->face != nullptr) libraries_->doneFace(face->face);
        delete face;
    }
    faces_.clear();
    if (library_ != nullptr) libraries_->doneFreeType(static_cast<FT_Library>(library_));
    library_ = nullptr;
    if (fontconfigOpen_) libraries_->fcFini();
    fontconfigOpen_ = false;
    triedLibrary_ = false;
}

// fontconfig's sans-serif at that size and weight, as Xft would pick it.
Fonts::Face* Fonts::FaceOf(const platform::FontSpec& font, int scale120) {
    const int size = (PixelSizeOf(font.pointSize) * ScaleOf(scale120) + pixels::kScaleUnit / 2) / pixels::kScaleUnit;
    const std::pair<int, bool> key{size, font.bold};
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second;
    Face*& slot = faces_[key];
    if (!triedLibrary_) {
        triedLibrary_ = true;
        libraries_ = LoadFontLibraries();
        if (libraries_ == nullptr) return nullptr;
        FT_Library library = nullptr;
        if (libraries_->initFreeType(&library) == 0) library_ = library;
        fontconfigOpen_ = libraries_->fcInit() != 0;
        if (library_ == nullptr || !fontconfigOpen_) std::fprintf(stderr, "scurrimps: no fonts; dialogs show no text\n");
    }
    if (library_ == nullptr) return nullptr;
    const std::string name = "sans-serif:pixelsize=" + std::to_string(key.first) +
                             (font.bold ? ":weight=bold" : ":weight=regular");
    FcPattern* pattern = libraries_->fcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (pattern == nullptr) return nullptr;
    libraries_->fcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    libraries_->fcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = libraries_->fcFontMatch(nullptr, pattern, &result);
    libraries_->fcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    if (libraries_->fcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        libraries_->fcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (libraries_->newFace(static_cast<FT_Library>(library_), reinterpret_cast<const char*>(file), index, &face) != 0)
            face = nullptr;
    }
    libraries_->fcPatternDestroy(match);
    if (face == nullptr) return nullptr;
    if (libraries_->setPixelSizes(face, 0, static_cast<FT_UInt>(key.first)) != 0) {
        libraries_->doneFace(face);
        return nullptr;
    }
    slot = new Face;
    slot->face = face;
    slot->ascent = Ceil26(face->size->metrics.ascender);
    slot->descent = Ceil26(-face->size->metrics.descender);
    slot->maxAdvance = Ceil26(face->size->metrics.max_advance);
    return slot;
}

int Fonts::Advance(Face& face, char32_t codePoint) {
    auto found = face.advances.find(codePoint);
    if (found != face.advances.end()) return found->second;
    int advance = 0;
    if (libraries_->loadChar(face.face, codePoint, FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((face.face->glyph->advance.x + 32) >> 6);
    face.advances[codePoint] = advance;
    return advance;
}

platform::FontMetrics Fonts::Measure(const platform::FontSpec& font, int scale120) {
    const int scale = ScaleOf(scale120);
    Face* face = FaceOf(font, scale);
    if (face == nullptr) return kNoFontMetrics;
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int letters = 0;
    for (char c : kLetters) letters += Advance(*face, static_cast<char32_t>(c));
    const auto logical = [scale](int device) { return LogicalOf(device, scale); };
    platform::FontMetrics metrics;
    metrics.ascent = logical(face->ascent);
    metrics.height = logical(face->ascent + face->descent);
    // over the 52 letters, halved with rounding, as the platform takes it
    metrics.averageCharWidth =
        static_cast<int>((static_cast<long long>(letters) * pixels::kScaleUnit / scale / 26 + 1) / 2);
    metrics.maxCharWidth = logical(face->maxAdvance);
    return metrics;
}

int Fonts::Width(const platform::FontSpec& font, std::string_view utf8, int scale120) {
    const int scale = ScaleOf(scale120);
    Face* face = FaceOf(font, scale);
    if (face == nullptr) return kNoFontMetrics.averageCharWidth * static_cast<int>(utf8.size());
    int width = 0;
    for (std::size_t at = 0; at < utf8.size();) width += Advance(*face, NextCodePoint(utf8, &at));
    return LogicalOf(width, scale);
}

platform::Rect Fonts::Draw(const pixels::Canvas& canvas, const platform::FontSpec& font, platform::Point origin,
                           std::string_view utf8, platform::Color color, platform::Rect clip) {
    Face* face = FaceOf(font, canvas.scale120);
    if (face == nullptr || utf8.empty()) return {};
    const platform::Rect deviceClip = pixels::ToDevice(canvas, clip);
    int penX = pixels::DeviceX(canvas, origin.x);
    const int baseline = pixels::DeviceY(canvas, origin.y) + face->ascent;
    platform::Rect changed;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, &at);
        if (libraries_->loadChar(face->face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot glyph = face->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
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
