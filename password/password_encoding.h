// The screen-saver password's stored form, shared with the platform's other
// screen savers: upper-cased, then mixed in two passes.
#pragma once

#include <cstdint>

constexpr int MAX_PASSWORD_LEN = 20;

std::uint8_t MixByte(std::uint8_t ch, unsigned k);
void EncodePassword(char* text);
