// Where the profile files live: one configuration directory per user.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/kernel/profile.h"

namespace platform {
namespace {

std::string configDirOverride;

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory() {
    std::string home = FromEnvironment("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// Only a bare name in the configuration directory: the saver never names a
// file elsewhere, so anything with a path in it is refused.
bool IsBareFileName(const char* file) {
    if (!file || !*file) return false;
    if (std::strcmp(file, ".") == 0 || std::strcmp(file, "..") == 0) return false;
    return std::strpbrk(file, "/\\") == nullptr;
}

}  // namespace

void SetConfigDirOverride(const std::string& dir) { configDirOverride = dir; }

std::string ConfigDir() {
    std::string dir = configDirOverride;
    if (dir.empty()) dir = FromEnvironment("SCURRIMPS_CONFIG_DIR");
    if (dir.empty()) {
        // a relative XDG_CONFIG_HOME is invalid and is ignored
        std::string xdg = FromEnvironment("XDG_CONFIG_HOME");
        if (!xdg.empty() && xdg[0] == '/') dir = xdg + "/scurrimps";
    }
    if (dir.empty()) {
        std::string home = HomeDirectory();
        if (!home.empty()) dir = home + "/.config/scurrimps";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string ProfileFilePath(const char* file) {
    if (!IsBareFileName(file)) return {};
    std::string dir = ConfigDir();
    if (dir.empty()) return {};
    if (dir != "/") dir += '/';
    return dir + file;
}

}  // namespace platform
