// The string functions of the platform: lstrlen, lstrcmpi, AnsiUpper and
// wsprintf, over Windows-1252 text.
#include "platform/core/kernel/kernel_strings.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/kernel.h"

namespace platform {

// The platform's character set had no letters in 80-9F, so š, œ, ž and ÿ
// (9A, 9C, 9E, FF, added there later) have no capitals: a password typed
// with them is stored as it always was.
unsigned char UpperCaseOf(unsigned char ch) {
    if (ch >= 'a' && ch <= 'z') return static_cast<unsigned char>(ch - 0x20);
    if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return static_cast<unsigned char>(ch - 0x20);
    return ch;
}

// Both texts are folded to capitals and compared as unsigned character codes.
int CompareNoCase(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    for (std::size_t i = 0;; ++i) {
        int ca = UpperCaseOf(static_cast<unsigned char>(a[i]));
        int cb = UpperCaseOf(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

}  // namespace platform

int lstrlen(LPCSTR text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }

int lstrcmpi(LPCSTR a, LPCSTR b) { return platform::CompareNoCase(a, b); }

LPSTR AnsiUpper(LPSTR text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p != 0; ++p)
        *p = static_cast<char>(platform::UpperCaseOf(static_cast<unsigned char>(*p)));
    return text;
}

// "%d" formats the value as a signed and "%u" as an unsigned 16-bit number,
// each time it appears; "%%" is a percent sign; everything else is copied.
int wsprintf(LPSTR buffer, LPCSTR format, int value) {
    if (buffer == nullptr) return 0;
    std::string out;
    for (const char* p = format != nullptr ? format : ""; *p != 0; ++p) {
        if (*p == '%' && (p[1] == 'd' || p[1] == 'u' || p[1] == '%')) {
            ++p;
            if (*p == 'd')
                out += std::to_string(static_cast<std::int16_t>(value));
            else if (*p == 'u')
                out += std::to_string(static_cast<std::uint16_t>(value));
            else
                out += '%';
        } else {
            out += *p;
        }
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}
