// The platform's 8-bit character set is Windows-1252; the backends speak
// UTF-8. Conversions happen only where text is drawn or typed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Windows1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 code, and bytes that are not UTF-8, become 0.
std::string Utf8ToWindows1252(std::string_view text);

// The code points of UTF-8 text; a byte that starts no well-formed sequence
// is left out.
std::u32string CodePointsOfUtf8(std::string_view text);
// One code point as UTF-8; nothing for a surrogate or a value past U+10FFFF.
std::string Utf8OfCodePoint(char32_t codePoint);

char32_t CodePointOfWindows1252(unsigned char ch);
// 0 when the code point has no Windows-1252 code.
unsigned char Windows1252OfCodePoint(char32_t codePoint);

}  // namespace platform
