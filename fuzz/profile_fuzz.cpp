// The profile reader and writer against a simple model of what an edit may
// change. The input is a file's text and one edit (section, key, value, and
// whether the key or the section goes): after the edit, the key reads back as
// written (blanks around it trimmed) or is gone, every other key of every
// section reads as before, and a UTF-8 byte-order mark at the start stays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/kernel/profile_text.h"

namespace {

// The failed property's line is in the report.
void Check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "property broken at profile_fuzz.cpp:%d\n", line);
    std::abort();
}

// Splits the input at its first three 0xFF bytes: section, key, value, file.
std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && fields.size() < 4) fields.emplace_back();
        else fields.back().push_back(static_cast<char>(data[i]));
    }
    fields.resize(4);
    // the names and the value as the C calls see them
    for (int i = 0; i < 3; ++i) fields[i].resize(std::string_view(fields[i].c_str()).size());
    return fields;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Every "[name]" and "name=" of the text, as the keys another reader may ask
// for: pairs of (section, key), sections as they stand before each key.
std::vector<std::pair<std::string, std::string>> Names(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> names;
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        if (line.size() >= 2 && line.front() == '[') {
            std::size_t close = line.find(']');
            if (close != std::string_view::npos) section = std::string(Trim(line.substr(1, close - 1)));
        } else if (std::size_t equals = line.find('='); equals != std::string_view::npos) {
            names.emplace_back(section, std::string(Trim(line.substr(0, equals))));
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields = Fields(data, size);
    std::string& section = fields[0];
    std::string& key = fields[1];
    std::string& value = fields[2];
    const std::string& before = fields[3];
    // the value's first byte picks the edit: set, delete the key, delete the section
    const char op = value.empty() ? 's' : value[0];
    if (!value.empty()) value.erase(0, 1);
    const char* keyArg = op == 'S' ? nullptr : key.c_str();
    const char* valueArg = op == 'K' || op == 'S' ? nullptr : value.c_str();

    // the reader survives anything
    for (const auto& [s, k] : Names(before)) platform::FindProfileValue(before, s.c_str(), k.c_str());

    // names with blanks around them are found by their trimmed text only
    if (Trim(section) != section || Trim(key) != key) return 0;
    if (!platform::IsWritableSectionName(section.c_str())) return 0;
    if (keyArg && !platform::IsWritableKey(keyArg)) return 0;
    if (keyArg && valueArg && !platform::IsWritableValue(valueArg)) return 0;
    const std::string after = platform::EditProfile(before, section.c_str(), keyArg, valueArg);

    std::optional<std::string_view> written = keyArg ? platform::FindProfileValue(after, section.c_str(), keyArg)
                                                     : std::nullopt;
    if (valueArg) {
        Check(written.has_value() && *written == Trim(value));
    } else if (keyArg) {
        Check(!written.has_value());
    }
    for (const auto& [fullSection, fullKey] : Names(before)) {
        // as the C calls see them
        const std::string s = fullSection.c_str(), k = fullKey.c_str();
        if (SameLetters(Trim(s), Trim(section)) && (!keyArg || SameLetters(k, Trim(key)))) continue;
        if (k.empty() || s.empty()) continue;
        Check(platform::FindProfileValue(before, s.c_str(), k.c_str()) ==
              platform::FindProfileValue(after, s.c_str(), k.c_str()));
    }
    const std::string_view mark = "\xEF\xBB\xBF";
    if (std::string_view(before).starts_with(mark)) Check(std::string_view(after).starts_with(mark));
    // made again, the edit reads the same
    if (keyArg) {
        const std::string again = platform::EditProfile(after, section.c_str(), keyArg, valueArg);
        Check(platform::FindProfileValue(again, section.c_str(), keyArg) == written);
    }
    return 0;
}
