// The screen-saver password's stored form, shared with the platform's other
// screen savers: upper-cased, then mixed in two passes.
#pragma once

#include <cstdint>

std::uint8_t MixByte(std::uint8_t ch, unsigned k);
void EncodePassword(char* text);
