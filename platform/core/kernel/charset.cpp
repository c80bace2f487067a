/*
 * Converts between Windows-1252 bytes, code points and UTF-8. Both directions pass through a code
 * point: one pair of helpers reads and writes UTF-8 sequences, and one table covers the bytes 0x80
 * to 0x9F, where the two sets differ. No state is kept between calls, and malformed input is
 * skipped or turned into 0, never reported.
 */
#include "platform/core/kernel/charset.h"

#include <array>

namespace platform {
namespace {

// Code points of 0x80 to 0x9F; the five bytes that Windows-1252 leaves
// undefined keep the C1 control of the same number, so every byte survives a
// round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the code point at text[i] and moves i past it; kInvalid, moving i
// by one byte, where no well-formed sequence starts.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The lead byte gives the sequence length and the top bits. 0xC0, 0xC1 and 0xF5 upwards can start
// no valid sequence and fail here, as does a stray continuation byte. The caller must pass i <
// text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int extra;
    char32_t cp;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++i;
        return kInvalid;
    }
    // A sequence cut off by the end of the text fails before its missing bytes are read.
    if (i + extra >= text.size()) {
        ++i;
        return kInvalid;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, so that a character has one encoding: E0 80 80 decodes to 0, below
    // the 0x800 that three bytes must reach.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::u32string CodePointsOfUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = DecodeUtf8(text, i);
        if (cp != kInvalid) out += cp;
    }
    return out;
}

std::string Utf8OfCodePoint(char32_t codePoint) {
    std::string out;
    AppendUtf8(out, codePoint);
    return out;
}

char32_t CodePointOfWindows1252(unsigned char ch) {
    if (ch >= 0x80 && ch <= 0x9F) return kHighControls[ch - 0x80];
    return ch;
}

unsigned char Windows1252OfCodePoint(char32_t codePoint) {
    // These ranges have equal numbers in both sets. The rest is searched in the table: 0x20AC is
    // entry 0 and gives 0x80. A result of 0 is ambiguous, since U+0000 gives it too.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    for (std::size_t k = 0; k < kHighControls.size(); ++k)
        if (kHighControls[k] == codePoint) return static_cast<unsigned char>(0x80 + k);
    return 0;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // A lower bound only, as a byte from 0x80 up grows to two or three.
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, CodePointOfWindows1252(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = DecodeUtf8(text, i);
        // A malformed sequence may give several zeros, one for each byte skipped, so the result
        // can hold zeros before its end.
        out += static_cast<char>(cp == kInvalid ? 0 : Windows1252OfCodePoint(cp));
    }
    return out;
}

}  // namespace platform
