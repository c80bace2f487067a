#include "platform/hold/hold_protocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/kernel/profile_file.h"

namespace hold {
namespace {

// A whole decimal number from lowest to highest, as the holder writes its
// variables (std::to_string); anything else is not the holder's.
std::optional<unsigned long> DecimalOf(const char* text, unsigned long lowest, unsigned long highest) {
    if (text == nullptr) return std::nullopt;
    const char* end = text + std::strlen(text);
    unsigned long value = 0;
    const auto [stop, error] = std::from_chars(text, end, value, 10);
    if (text == end || error != std::errc() || stop != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

// A descriptor number the holder handed down: beyond the standard streams.
std::optional<int> DescriptorOf(const char* variable) {
    const std::optional<unsigned long> fd = DecimalOf(variable, STDERR_FILENO + 1, 1023);
    if (!fd) return std::nullopt;
    return static_cast<int>(*fd);
}

// The saver window's id, an X11 resource id: never 0, 32 bits.
std::optional<unsigned long> WindowOf(const char* variable) { return DecimalOf(variable, 1, UINT32_MAX); }

std::optional<std::string> ReadSettingsAtStart(const char* variable) {
    const std::optional<int> fd = DescriptorOf(variable);
    if (!fd) return std::nullopt;
    std::string content;
    char chunk[4096];
    ssize_t got = 0;
    off_t at = 0;
    while ((got = pread(*fd, chunk, sizeof chunk, at)) > 0) {
        content.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    close(*fd);
    if (got < 0) return std::nullopt;
    return content;
}

bool IsEntryOf(std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
}

}  // namespace

int SealSettingsFile(const std::string& path) {
    std::string content;
    if (platform::ReadProfileFile(path, &content) != platform::ProfileRead::Complete) return -1;
    const int fd = memfd_create("scurrimps-settings", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool IsProtocolEntry(std::string_view entry) {
    return IsEntryOf(entry, kModuleChannelVariable) || IsEntryOf(entry, kModuleWindowVariable) ||
           IsEntryOf(entry, kSettingsAtStartVariable) || IsEntryOf(entry, kWaylandChannelVariable);
}

std::vector<std::string> ModuleEntries(int channel, unsigned long window, int settingsAtStart) {
    std::vector<std::string> entries;
    entries.push_back(std::string(kModuleChannelVariable) + "=" + std::to_string(channel));
    entries.push_back(std::string(kModuleWindowVariable) + "=" + std::to_string(window));
    if (settingsAtStart >= 0) {
        entries.push_back(std::string(kSettingsAtStartVariable) + "=" + std::to_string(settingsAtStart));
    }
    return entries;
}

std::vector<std::string> WaylandModuleEntries(int channel, int settingsAtStart) {
    std::vector<std::string> entries;
    entries.push_back(std::string(kWaylandChannelVariable) + "=" + std::to_string(channel));
    if (settingsAtStart >= 0) {
        entries.push_back(std::string(kSettingsAtStartVariable) + "=" + std::to_string(settingsAtStart));
    }
    return entries;
}

std::optional<HeldModule> HeldModuleOfEnvironment() {
    const std::optional<int> fd = DescriptorOf(std::getenv(kModuleChannelVariable));
    const char* window = std::getenv(kModuleWindowVariable);
    const std::optional<int> waylandFd = DescriptorOf(std::getenv(kWaylandChannelVariable));
    std::optional<HeldModule> held;
    if (waylandFd && !fd && window == nullptr) {
        int type = 0;
        socklen_t length = sizeof type;
        if (getsockopt(*waylandFd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET) {
            fcntl(*waylandFd, F_SETFD, FD_CLOEXEC);
            held = HeldModule{*waylandFd, 0, true, ReadSettingsAtStart(std::getenv(kSettingsAtStartVariable))};
        }
    } else if (fd && window != nullptr) {
        const std::optional<unsigned long> id = WindowOf(window);
        int type = 0;
        socklen_t length = sizeof type;
        if (id && getsockopt(*fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM) {
            fcntl(*fd, F_SETFD, FD_CLOEXEC);
            held = HeldModule{*fd, *id, false, ReadSettingsAtStart(std::getenv(kSettingsAtStartVariable))};
        }
    }
    unsetenv(kModuleChannelVariable);
    unsetenv(kModuleWindowVariable);
    unsetenv(kSettingsAtStartVariable);
    unsetenv(kWaylandChannelVariable);
    return held;
}

}  // namespace hold
