// GetPrivateProfileInt, GetPrivateProfileString and WritePrivateProfileString
// over real files in the configuration directory.
#include "platform/core/kernel/profile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/kernel/charset.h"
#include "platform/core/kernel/faults.h"
#include "platform/core/kernel/profile_file.h"
#include "platform/core/kernel/profile_text.h"
#include "platform/host.h"
#include "platform/kernel.h"

namespace {

struct ProfileAtStart {
    std::string file;
    std::string content;
};

ProfileAtStart& KeptAtStart() {
    static ProfileAtStart kept;
    return kept;
}

// The value of key in section of file; content keeps the file's text alive,
// and *state says how much of the file it holds.
std::optional<std::string_view> ReadValue(LPCSTR section, LPCSTR key, LPCSTR file,
                                          std::string* content,
                                          platform::ProfileRead* state = nullptr) {
    if (state) *state = platform::ProfileRead::Missing;
    if (!section || !key) return std::nullopt;
    std::string path = platform::ProfileFilePath(file);
    if (path.empty()) return std::nullopt;
    // the plain profile functions read the values of the start from the copy
    // kept of it; the host's whole reads read the file as it is now
    const ProfileAtStart& kept = KeptAtStart();
    if (!state && !kept.file.empty() && lstrcmpi(kept.file.c_str(), file) == 0) {
        *content = kept.content;
        return platform::FindProfileValue(*content, section, key);
    }
    platform::ProfileRead read = platform::ReadProfileFile(path, content);
    if (state) *state = read;
    return platform::FindProfileValue(*content, section, key);
}

// Leading decimal digits, 16 bits wide like the result; a sign is not a digit,
// so "-5" reads as 0, as does any value without leading digits.
UINT NumberOf(std::string_view value) {
    UINT result = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        result = static_cast<UINT>(result * 10 + (c - '0'));
    }
    return result;
}

// Decimal digits and nothing else, held at the largest 16-bit value rather
// than wrapped; nothing for any other text, the empty one included.
std::optional<UINT> WholeNumberOf(std::string_view value) {
    if (value.empty()) return std::nullopt;
    constexpr unsigned kLargest = 0xFFFF;
    unsigned result = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        result = std::min(result * 10 + static_cast<unsigned>(c - '0'), kLargest);
    }
    return static_cast<UINT>(result);
}

int CopyValue(std::string_view text, LPSTR buffer, int capacity) {
    std::size_t length = text.find('\0');
    if (length == std::string_view::npos) length = text.size();
    if (length > static_cast<std::size_t>(capacity - 1)) length = static_cast<std::size_t>(capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

namespace platform {

void KeepProfileReadAtStart(const std::string& file, const std::string& content) {
    KeptAtStart() = ProfileAtStart{file, content};
}

}  // namespace platform

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
    std::string content;
    std::optional<std::string_view> value = ReadValue(section, key, file, &content);
    return value ? NumberOf(*value) : static_cast<UINT>(defaultValue);
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int capacity, LPCSTR file) {
    if (!buffer || capacity <= 0) return 0;
    std::string content;
    std::optional<std::string_view> value = ReadValue(section, key, file, &content);
    return CopyValue(value ? *value : std::string_view(defaultValue ? defaultValue : ""), buffer, capacity);
}

BOOL HostReadWholeProfileInt(LPCSTR section, LPCSTR key, LPCSTR file, UINT* value) {
    std::string content;
    platform::ProfileRead state;
    std::optional<std::string_view> found = ReadValue(section, key, file, &content, &state);
    if (state != platform::ProfileRead::Complete || !found || !value) return false;
    std::optional<UINT> number = WholeNumberOf(*found);
    if (!number) return false;
    *value = *number;
    return true;
}

BOOL HostReadWholeProfileString(LPCSTR section, LPCSTR key, LPSTR buffer, int capacity, LPCSTR file) {
    if (!buffer || capacity <= 0) return false;
    std::string content;
    platform::ProfileRead state;
    std::optional<std::string_view> found = ReadValue(section, key, file, &content, &state);
    if (state != platform::ProfileRead::Complete || !found) return false;
    CopyValue(*found, buffer, capacity);
    return true;
}

BOOL HostProfileReadable(LPCSTR file) {
    std::string path = platform::ProfileFilePath(file);
    if (path.empty()) return false;
    std::string content;
    if (platform::ReadProfileFile(path, &content) != platform::ProfileRead::Partial) return true;
    // a later process of the same run reads what was read at the start
    const ProfileAtStart& kept = KeptAtStart();
    return !kept.file.empty() && lstrcmpi(kept.file.c_str(), file) == 0;
}

HostProfileState HostDescribeProfile(LPCSTR file, LPSTR text, int capacity) {
    std::string path = platform::ProfileFilePath(file);
    std::string content, problem;
    platform::ProfileRead read =
        path.empty() ? platform::ProfileRead::Missing : platform::ReadProfileFile(path, &content, &problem);
    std::string described = read == platform::ProfileRead::Partial ? path + ": " + problem : path;
    if (text != nullptr && capacity > 0) CopyValue(described, text, capacity);
    if (read == platform::ProfileRead::Complete) return HOST_PROFILE_READABLE;
    return read == platform::ProfileRead::Missing ? HOST_PROFILE_MISSING : HOST_PROFILE_UNREADABLE;
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (platform::ShouldFail(platform::Fault::ProfileWrite)) return false;
    if (!platform::IsWritableSectionName(section)) return false;
    if (key && !platform::IsWritableKey(key)) return false;
    if (key && value && !platform::IsWritableValue(value)) return false;
    if (platform::ProfileFilePath(file).empty()) return false;
    return platform::ReplaceProfileFile(
        platform::ConfigDir(), file,
        [&](const std::string& old) { return platform::EditProfile(old, section, key, value); });
}

int GetProfileFileName(LPCSTR file, LPSTR buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    std::string path = file != nullptr ? platform::ProfileFilePath(file) : std::string();
    std::string shown = path.empty() ? std::string(file != nullptr ? file : "")
                                     : platform::Utf8ToWindows1252(path);
    std::replace(shown.begin(), shown.end(), '\0', '?');
    std::size_t length = std::min(shown.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, shown.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}
