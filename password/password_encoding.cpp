// The stored form of the screen-saver password. The format is shared with the
// platform's other screen savers, so every step, rejections included, is fixed.
#include "password/password_encoding.h"

#include <cstring>

#include "platform/kernel.h"

namespace {

// Printable bytes that cannot disturb a control.ini line; any other result of
// a step is refused and the byte kept as it was.
bool IsAcceptable(std::uint8_t t) {
    if (t >= 0x21 && t <= 0x7E) return t != 0x3D && t != 0x5B && t != 0x5D;
    return t == 0x91 || t == 0x92 || t >= 0xA0;
}

// One position of a pass; neighbour < 0 marks the pass's first position.
std::uint8_t EncodeStep(std::uint8_t ch, unsigned n, unsigned i, int neighbour) {
    ch = MixByte(ch, n);
    if (neighbour < 0) return MixByte(ch, 42);
    ch = MixByte(ch, i);
    return MixByte(ch, static_cast<unsigned>(neighbour));
}

}  // namespace

std::uint8_t MixByte(std::uint8_t ch, unsigned k) {
    std::uint8_t t = static_cast<std::uint8_t>(ch ^ (k % 256));
    return IsAcceptable(t) ? t : ch;
}

void EncodePassword(char* text) {
    AnsiUpper(text);
    const int n = lstrlen(text);
    if (n == 0) return;
    auto* bytes = reinterpret_cast<std::uint8_t*>(text);
    const unsigned length = static_cast<unsigned>(n);
    for (int i = 0; i < n; ++i) {
        int neighbour = i == 0 ? -1 : bytes[i - 1];
        bytes[i] = EncodeStep(bytes[i], length, static_cast<unsigned>(i), neighbour);
    }
    if (n < 2) return;
    for (int i = n - 1; i >= 0; --i) {
        int neighbour = i == n - 1 ? -1 : bytes[i + 1];
        bytes[i] = EncodeStep(bytes[i], length, static_cast<unsigned>(i), neighbour);
    }
}

bool EncodedPasswordsMatch(const char* stored, const char* encoded) { return std::strcmp(stored, encoded) == 0; }
