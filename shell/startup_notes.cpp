#include "shell/startup_notes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host.h"
#include "platform/kernel.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

std::string VariableState(const char* name, bool tried) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return std::string(name) + " is not set";
    const std::string named = std::string(name) + "=\"" + value + "\"";
    return named + (tried ? " does not answer" : " is not tried here");
}

std::string SettingsPath() {
    LoadSharedStrings();
    char path[1024] = "";
    HostDescribeProfile(iniFileName, path, sizeof path);
    return path;
}

// What the colony makes of the value, as it reads it: the leading digits as
// a 16-bit number, at most MAX_ZIKS, none past the signed 16-bit range.
int ZiksDrawnFor(std::string_view value) {
    unsigned number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        number = (number * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
    }
    const int count = static_cast<std::int16_t>(number);
    return count <= 0 ? 0 : (count > MAX_ZIKS ? MAX_ZIKS : count);
}

}  // namespace

std::string NoDisplayNote(bool x11Tried, bool waylandTried) {
    return "scurrimps: cannot open display: " + VariableState("DISPLAY", x11Tried) + ", " +
           VariableState("WAYLAND_DISPLAY", waylandTried) +
           " (set DISPLAY for an X server or WAYLAND_DISPLAY for a Wayland compositor)";
}

std::string UnreadableSettingsNote() {
    return "scurrimps: control.ini cannot be read (" + SettingsPath() + "); not locking the screen";
}

std::string OtherArgumentsNote(const char* commandLine) {
    if (commandLine == nullptr || commandLine[0] == '\0') return {};
    return std::string("scurrimps: \"") + commandLine +
           "\" is no mode of its own, so the settings dialog opens (scurrimps --help lists the modes)";
}

std::string MissingSettingsNote() {
    LoadSharedStrings();
    if (HostDescribeProfile(iniFileName, nullptr, 0) != HOST_PROFILE_MISSING) return {};
    const std::string path = SettingsPath();
    if (path.empty()) {
        return "scurrimps: no settings folder is known (HOME, XDG_CONFIG_HOME and SCURRIMPS_CONFIG_DIR are not "
               "set): the defaults hold, 8 ziks and no password";
    }
    return "scurrimps: no settings file at " + path +
           ": the defaults hold, 8 ziks and no password (scurrimps /c saves the settings there)";
}

std::string ZikCountNote() {
    LoadSharedStrings();
    LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
    char value[64] = "";
    if (!HostReadWholeProfileString(appSection, ZIK_COUNT_KEY, value, sizeof value, iniFileName)) return {};
    const int drawn = ZiksDrawnFor(value);
    if (drawn > 0 && std::to_string(drawn) == value) return {};
    return std::string("scurrimps: \"") + ZIK_COUNT_KEY + "=" + value + "\" in " + SettingsPath() +
           " is not a number from 1 to " + std::to_string(MAX_ZIKS) + ": " +
           (drawn == 0 ? std::string("no ziks are drawn") : std::to_string(drawn) + " are drawn");
}

void NoteOnTerminal(const std::string& note) {
    if (!note.empty() && isatty(STDERR_FILENO)) std::fprintf(stderr, "%s\n", note.c_str());
}
