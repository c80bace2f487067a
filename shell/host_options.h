// The host's own command-line conventions, read before the entry routine
// sees the command line: --help, --version, embedded mode for screen-saver
// frameworks, the login lock (--lock beside the saver's switch), going into
// the background once the screen is held (-f, --daemonize, beside the saver's
// switch), and the refusal of unknown --options. Every other command line goes to the entry
// routine as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_state.h"

// Exit code of a command line that the host refuses.
constexpr int EXIT_USAGE = 2;
// The embedded-mode zik count's range.
constexpr int EMBEDDED_MODE_MIN_ZIKS = 1;
constexpr int EMBEDDED_MODE_MAX_ZIKS = MAX_ZIKS;

enum class HostAction { EntryRoutine, Help, Version, EmbeddedMode, Refuse };

struct HostOptions {
    HostAction action = HostAction::EntryRoutine;
    // Embedded mode: the window named on the command line, else (-root) the one
    // in XSCREENSAVER_WINDOW, else the root window.
    std::optional<unsigned long> windowId;
    int ziks = 0;  // 0: not given, the default
    // EntryRoutine: --lock was given; the entry routine sees the command
    // line without it.
    bool loginLock = false;
    // EntryRoutine: -f (--daemonize) was given beside /s; the entry routine
    // sees the command line without it.
    bool daemonize = false;
    // Refuse: the one line to print, without the program's name.
    std::string problem;
};

HostOptions ReadHostOptions(int argc, const char* const* argv);

constexpr std::string_view LOGIN_LOCK_OPTION = "--lock";
constexpr std::string_view DAEMONIZE_OPTION = "--daemonize";
constexpr std::string_view DAEMONIZE_SHORT_OPTION = "-f";

// True for the host's own options beside the saver's switch (--lock, -f,
// --daemonize), which the entry routine never sees.
bool IsSaverHostOption(std::string_view arg);

// An X window id, in hexadecimal with 0x or in decimal; nothing when the text
// is neither, or names no possible window (0, or above 32 bits).
std::optional<unsigned long> ParseWindowId(std::string_view text);
