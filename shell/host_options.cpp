#include "shell/host_options.h"

#include <charconv>
#include <cstdint>

namespace {

bool IsRootOption(std::string_view arg) { return arg == "-root" || arg == "--root"; }
bool IsWindowOption(std::string_view arg) { return arg == "-window-id" || arg == "--window-id"; }
bool IsEmbeddedModeOption(std::string_view arg) {
    return IsRootOption(arg) || IsWindowOption(arg) || arg == "--ziks";
}
bool IsDaemonizeOption(std::string_view arg) { return arg == DAEMONIZE_OPTION || arg == DAEMONIZE_SHORT_OPTION; }
bool IsKnownLongOption(std::string_view arg) {
    return arg == "--help" || arg == "--version" || arg == LOGIN_LOCK_OPTION || arg == DAEMONIZE_OPTION ||
           IsEmbeddedModeOption(arg);
}


HostOptions Refusal(std::string problem) {
    HostOptions options;
    options.action = HostAction::Refuse;
    options.problem = std::move(problem);
    return options;
}

bool IsSaverSwitch(std::string_view arg) {
    // The prefix goes only from a two-character argument, so "/s", "-S" and plain "s" match, while
    // "/sx" does not.
    if (arg.size() == 2 && (arg[0] == '/' || arg[0] == '-')) arg.remove_prefix(1);
    return arg == "s" || arg == "S";
}

// True when the saver's switch is all there is beside the host's options.
bool SaverSwitchAlone(int argc, const char* const* argv) {
    int switches = 0, others = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (IsSaverHostOption(arg)) continue;
        if (IsSaverSwitch(arg)) ++switches;
        else ++others;
    }
    return switches == 1 && others == 0;
}

// --lock and -f go with the saver's switch alone, before or after it.
HostOptions ReadSaverHostOptions(int argc, const char* const* argv, bool loginLock, bool daemonize) {
    if (!SaverSwitchAlone(argc, argv)) {
        return Refusal(loginLock ? "--lock goes with /s alone: scurrimps /s --lock"
                                 : "-f (--daemonize) goes with /s alone: scurrimps /s -f, scurrimps /s --lock -f");
    }
    HostOptions options;
    options.loginLock = loginLock;
    options.daemonize = daemonize;
    return options;
}

// Plain decimal digits from low to high; nothing otherwise.
std::optional<int> ParseCount(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // stop != end refuses trailing text such as "12abc", and error covers numbers too big for an
    // int. A minus sign does parse, so "-3" is turned away by low.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Expects at least one embedded-mode option and no --lock, which ReadHostOptions has checked. A
// repeated option overrides the earlier one.
HostOptions ReadEmbeddedMode(int argc, const char* const* argv) {
    HostOptions options;
    options.action = HostAction::EmbeddedMode;
    bool root = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (IsRootOption(arg)) {
            root = true;
            continue;
        }
        if (!IsEmbeddedModeOption(arg)) return Refusal("unknown argument in embedded mode: " + std::string(arg));
        if (i + 1 >= argc) return Refusal(std::string(arg) + " needs a value");
        // Takes the next argument as the value whatever it looks like, so "--ziks --root" is
        // refused for a bad number and does not select the root.
        const std::string_view value = argv[++i];
        if (IsWindowOption(arg)) {
            options.windowId = ParseWindowId(value);
            if (!options.windowId) {
                return Refusal(std::string(arg) + " needs a window id in hex (0x...) or decimal, not '" +
                               std::string(value) + "'");
            }
        } else {
            const std::optional<int> ziks = ParseCount(value, EMBEDDED_MODE_MIN_ZIKS, EMBEDDED_MODE_MAX_ZIKS);
            if (!ziks) {
                return Refusal("--ziks needs a number from " + std::to_string(EMBEDDED_MODE_MIN_ZIKS) +
                               " to " + std::to_string(EMBEDDED_MODE_MAX_ZIKS) + ", not '" +
                               std::string(value) + "'");
            }
            options.ziks = *ziks;
        }
    }
    // The root flag is only needed for this check. With both --root and --window-id, windowId
    // stays set and takes precedence when the window is chosen.
    if (!root && !options.windowId) return Refusal("--ziks needs --root or --window-id");
    return options;
}

}  // namespace

bool IsSaverHostOption(std::string_view arg) { return arg == LOGIN_LOCK_OPTION || IsDaemonizeOption(arg); }

std::optional<unsigned long> ParseWindowId(std::string_view text) {
    int base = 10;
    // "0x" alone is too short for the prefix, so it is read as decimal, stops at the x and is
    // refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // 64 bits let 0x100000000 parse and then fail the UINT32_MAX bound; longer numbers fail as out
    // of range.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end || value == 0 || value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<unsigned long>(value);
}

HostOptions ReadHostOptions(int argc, const char* const* argv) {
    bool embeddedMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") return HostOptions{HostAction::Help, {}, 0, false, false, {}};
        if (arg == "--version") return HostOptions{HostAction::Version, {}, 0, false, false, {}};
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--") && !IsKnownLongOption(arg)) {
            return Refusal("unknown option " + std::string(arg) + " (see scurrimps --help)");
        }
        if (IsEmbeddedModeOption(arg)) embeddedMode = true;
    }
    bool loginLock = false, daemonize = false;
    for (int i = 1; i < argc; ++i) {
        loginLock = loginLock || argv[i] == LOGIN_LOCK_OPTION;
        daemonize = daemonize || IsDaemonizeOption(argv[i]);
    }
    if (embeddedMode && loginLock) return Refusal("--lock is not for embedded mode (--root, --window-id)");
    if (embeddedMode && daemonize) return Refusal("-f (--daemonize) is not for embedded mode (--root, --window-id)");
    if (loginLock || daemonize) return ReadSaverHostOptions(argc, argv, loginLock, daemonize);
    return embeddedMode ? ReadEmbeddedMode(argc, argv) : HostOptions{};
}
