// Letter case in the platform's character set (Windows-1252), for the rest of
// the core (mnemonic keys, names matched without regard to case).
#pragma once

namespace platform {

// a-z and à-þ except ÷ become their capitals; every other byte, š, œ, ž and
// ÿ too, is unchanged.
unsigned char UpperCaseOf(unsigned char ch);
// The same comparison as lstrcmpi: <0, 0 or >0. nullptr counts as "".
int CompareNoCase(const char* a, const char* b);

}  // namespace platform
