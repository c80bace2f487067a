// How the holder of a lock hands a module process what it needs: the
// variables that name its channel and its window, and a sealed copy of the
// settings file as the holder found it at its start (none when it could not
// read it whole), which a module started later reads whenever the file itself
// cannot be read, as the lock did when it began. The records on the channel
// are in x11_module_channel.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hold {

constexpr const char* kModuleChannelVariable = "SCURRIMPS_MODULE_CHANNEL";
constexpr const char* kModuleWindowVariable = "SCURRIMPS_SAVER_WINDOW";
constexpr const char* kSettingsAtStartVariable = "SCURRIMPS_SETTINGS_AT_START";
// On Wayland the module has a channel of its own kind and no window.
constexpr const char* kWaylandChannelVariable = "SCURRIMPS_WAYLAND_CHANNEL";

// The holder's side.

// The file at path read whole now, in a sealed memory file; -1 when it
// cannot be read whole.
int SealSettingsFile(const std::string& path);
// An environment entry ("NAME=value") that is one of the variables above:
// the holder's own, never passed on from its environment.
bool IsProtocolEntry(std::string_view entry);
// The entries that tell a module its channel, its window and, unless it is
// -1, the sealed settings.
std::vector<std::string> ModuleEntries(int channel, unsigned long window, int settingsAtStart);
// The same for a Wayland lock's module, which draws into its holder's buffers.
std::vector<std::string> WaylandModuleEntries(int channel, int settingsAtStart);

// The module's side.

// A module process started by the holder of a lock: its channel and window,
// and the settings file as the lock found it when it began.
struct HeldModule {
    int channel = -1;
    unsigned long window = 0;  // 0 on Wayland
    bool wayland = false;
    std::optional<std::string> settingsAtStart;
};

// Read once and taken out of the environment, so that nothing this process
// starts mistakes itself for a module: nothing unless both the channel (a
// stream socket) and the window are named and sound, or on Wayland the
// channel (a packet socket) alone.
std::optional<HeldModule> HeldModuleOfEnvironment();

}  // namespace hold
