// The text of a profile file: finding a value and editing one, with every
// byte that the edit does not concern kept as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of key in the first section named section, blanks around it
// trimmed; names match without regard to letter case, and the first of
// duplicate keys wins. Nothing when the section or the key is missing.
std::optional<std::string_view> FindProfileValue(std::string_view content, const char* section,
                                                 const char* key);

// The content with key set to value in section (the key added at the end of
// its section, the section added at the end of the file when missing). value
// nullptr deletes the key; key nullptr deletes the section.
std::string EditProfile(std::string_view content, const char* section, const char* key,
                        const char* value);

// Whether a section name, key or value can be written without changing the
// file's structure (no line breaks, no brackets in a section name, ...).
bool IsWritableSectionName(const char* section);
bool IsWritableKey(const char* key);
bool IsWritableValue(const char* value);

}  // namespace platform
