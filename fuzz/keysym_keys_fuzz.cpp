// The X11 key and button translation, fed random keysyms (whole 32-bit
// values, and the Latin, keypad, function and Unicode ranges where real keys
// lie), modifiers and buttons: it never crashes, a virtual key fits a byte,
// every key carries one in its messages, every button is one of the three,
// and with Control held a letter gives its control code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/keys/keysym_keys.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

unsigned long Keysym(const std::uint8_t* bytes) {
    std::uint32_t raw;
    std::memcpy(&raw, bytes, sizeof raw);
    switch (raw >> 29) {
    case 0: return raw & 0xFF;               // Latin-1
    case 1: return 0xFF00 | (raw & 0xFF);    // keypad, function and modifier keys
    case 2: return 0x0100 | (raw & 0x0FFF);  // the legacy sets: Cyrillic, Greek, ...
    case 3: return 0x01000000 | (raw & 0x1FFFFF);  // Unicode
    case 4: return 0x1008FF00 | (raw & 0xFF);  // vendor (media) keys
    default: return raw;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 13) return 0;
    const unsigned long base = Keysym(data), shifted = Keysym(data + 4), effective = Keysym(data + 8);
    const bool control = (data[12] & 1) != 0;
    const int virtualKey = keys::VirtualKeyOf(base, shifted, effective);
    Check(virtualKey >= 0 && virtualKey <= 0xFF);
    const int carried = keys::MessageVirtualKeyOf(base, shifted, effective);
    Check(carried > 0 && carried <= 0xFF && (virtualKey == 0 || carried == virtualKey));
    const int button = keys::PlatformButtonOf(static_cast<unsigned int>(base));
    Check(button >= 1 && button <= 3);
    const unsigned char character = keys::Windows1252Of(effective, control);
    if (control && ((effective >= 'a' && effective <= 'z') || (effective >= 'A' && effective <= 'Z'))) {
        Check(character == (effective & 0x1F));
    }
    // any script's character is text, never a control code, and Control types none
    const char32_t typed = keys::CharacterOf(effective, control);
    Check(typed == 0 || (typed >= 0x20 && typed <= 0x10FFFF && !(typed >= 0x7F && typed < 0xA0)));
    Check(!control || typed == 0);
    return 0;
}
