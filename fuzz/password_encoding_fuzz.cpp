// The stored password form: whatever the user types (up to the prompt's 20
// characters, any byte but the terminating zero), the encoded text is as long
// as the typed one, holds no zero byte (which would cut the stored value
// short), stays on one control.ini line, and does not depend on letter case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "password/password_encoding.h"
#include "password/password_state.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char typed[MAX_PASSWORD_LEN + 1] = {};
    std::size_t length = 0;
    for (std::size_t i = 0; i < size && length < MAX_PASSWORD_LEN; ++i) {
        if (data[i] != 0) typed[length++] = static_cast<char>(data[i]);
    }

    char encoded[MAX_PASSWORD_LEN + 1];
    std::memcpy(encoded, typed, sizeof typed);
    EncodePassword(encoded);
    Check(std::strlen(encoded) == length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(encoded[i]);
        const auto was = static_cast<std::uint8_t>(typed[i]);
        // a line break may only be there because it was typed there
        Check((byte != '\r' && byte != '\n') || byte == was);
    }

    char lower[MAX_PASSWORD_LEN + 1];
    std::memcpy(lower, typed, sizeof typed);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    EncodePassword(lower);
    Check(std::strcmp(lower, encoded) == 0);
    return 0;
}
