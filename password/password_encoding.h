// The screen-saver password's stored form, shared with the platform's other
// screen savers: upper-cased, then mixed in two passes.
#pragma once

#include <cstdint>

std::uint8_t MixByte(std::uint8_t ch, unsigned k);
void EncodePassword(char* text);

// Whether an encoded password is the stored one. The forms are compared byte
// for byte: letter case in them comes from the encoding, not from what was
// typed, and ignoring it would let other passwords in.
bool EncodedPasswordsMatch(const char* stored, const char* encoded);
