// Process start-up: the standard descriptors, the host's own options
// (--help, --version, embedded mode), the display, the mark of a running saver,
// and then the program's own entry routine, whose result is the exit code.
// A saver that is a lock starts as its holder instead (holder/holder.h),
// which runs the entry routine in a module process of its own; what the
// holder hands that process is read here (platform/hold/hold_protocol.h).
// With -f the command returns once the screen is held, and the saver goes on
// in the background (platform/daemon/ready_notice.h).
// Without a display the program ends at once with code 1; a connection lost
// later ends it with code 3 (see platform/x11/x11_display.cpp). The display is
// an X server or a Wayland compositor (shell/open_backend.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "password/login_lock.h"
#include "platform/constants.h"
#include "platform/core/backend.h"
#include "platform/core/lock_host.h"
#include "platform/core/kernel/profile.h"
#include "platform/core/kernel/profile_file.h"
#include "platform/daemon/ready_notice.h"
#include "platform/hold/hold_protocol.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_held_module.h"
#include "platform/wayland/wayland_instance_mark.h"
#include "holder/wayland_holder.h"
#include "holder/holder.h"  // after the Wayland headers: it brings Xlib's macros
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_instance_lock.h"
#include "resources/resource_ids.h"
#include "shell/host_options.h"
#include "shell/open_backend.h"
#include "shell/saver_main.h"
#include "shell/startup_notes.h"
#include "shell/embedded_mode_start.h"
#include "shell/usage.h"
#include "state/shared_strings.h"

namespace {

// The arguments joined by blanks, the host's --lock and -f left out.
std::string CommandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (IsSaverHostOption(argv[i])) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    return line;
}

// Descriptors 0, 1 and 2 that the starter left closed are opened on
// /dev/null, before anything else is opened: otherwise the X connection
// could become standard error, and every message would go into it.
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened > 2) close(opened);  // cannot happen: the lowest free number is fd
    }
}

// The least stack the saver runs in: the font library's first reading of its
// configuration, when the lock loads the dialogs' fonts, goes deepest.
constexpr rlim_t kLeastStackBytes = 128 * 1024;

// The stack limit when it is below the least the saver runs in.
std::optional<rlim_t> TooSmallStackLimit() {
    struct rlimit stack {};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY) return std::nullopt;
    if (stack.rlim_cur >= kLeastStackBytes) return std::nullopt;
    return stack.rlim_cur;
}

// Marks this saver as running and tells whether another one already was on
// the same X server or compositor, as the server says. Only savers count: an
// open settings dialog does not keep the screen from being locked; and in
// doubt there was none, and this one locks. A lock's holder marks the X
// server with its own connection.
bool AnotherSaverRunsOn(const OpenedBackend& opened, Display* display) {
    std::string error;
    const std::string directory = x11::InstanceLockDirectory(&error);
    x11::InstanceMark mark;
    if (directory.empty()) {
        mark.error = error;
    } else if (opened.wayland != nullptr) {
        const wayland::CompositorMark held = wayland::HoldCompositorMark(directory, opened.wayland->CompositorIdentity());
        mark.previousInstance = held.previousInstance;
        mark.error = held.error;
    } else {
        mark = x11::HoldInstanceMark(display != nullptr ? display : opened.x11->Connection(), directory);
    }
    if (!mark.error.empty()) {
        std::fprintf(stderr, "scurrimps: cannot mark this copy as running: %s\n", mark.error.c_str());
    }
    return mark.previousInstance;
}

bool AnotherSaverRuns(const OpenedBackend& opened) { return AnotherSaverRunsOn(opened, nullptr); }

bool AnotherSaverRunsOnHeldDisplay(Display* display) { return AnotherSaverRunsOn(OpenedBackend{}, display); }

// The Wayland holder's mark, on the compositor its connection names.
bool AnotherSaverRunsOnCompositor(const std::string& identity) {
    std::string error;
    const std::string directory = x11::InstanceLockDirectory(&error);
    wayland::CompositorMark mark;
    if (directory.empty()) {
        mark.error = error;
    } else {
        mark = wayland::HoldCompositorMark(directory, identity);
    }
    if (!mark.error.empty()) {
        std::fprintf(stderr, "scurrimps: cannot mark this copy as running: %s\n", mark.error.c_str());
    }
    return mark.previousInstance;
}

// The Wayland lock as two processes, holder and module, as on X11: a crash
// of the module then neither opens the lock nor strands it.
// SCURRIMPS_WAYLAND_HOLDER=0 keeps the backend's single process.
bool WaylandHolderChosen() {
    const char* chosen = std::getenv("SCURRIMPS_WAYLAND_HOLDER");
    return chosen == nullptr || std::string(chosen) != "0";
}

// The command waiting for the lock (--daemonize) is told once the
// compositor has said that the session is locked.
void WaylandLockHeld() { ready_notice::TellReady(); }

// The module of a Wayland lock, on its holder's outputs and seat.
int RunWaylandModule(HINSTANCE instance, const hold::HeldModule& held, std::string& commandLine) {
    if (held.settingsAtStart) {
        char settingsFile[32] = "";
        LoadString(instance, IDS_INI_FILE, settingsFile, sizeof settingsFile);
        platform::KeepProfileReadAtStart(settingsFile, *held.settingsAtStart);
    }
    static wayland::HeldModuleBackend backend;
    if (!backend.Open(held.channel)) {
        std::fprintf(stderr, "scurrimps: the holder of the lock does not answer\n");
        return 4;
    }
    platform::SetBackend(&backend);
    platform::SetLockHost(&backend);
    return backend.Finish(SaverMain(instance, HINSTANCE(), commandLine.data(), SW_SHOWNORMAL));
}

// The settings file read whole now, in a sealed memory file for the holder's
// module processes; -1 when it cannot be read whole.
int SealedSettingsAtStart() { return hold::SealSettingsFile(platform::ProfileFilePath(iniFileName)); }

void SayNoDisplay() { std::fprintf(stderr, "%s\n", NoDisplayNote(true, false).c_str()); }
void SaySettingsUnreadable() { std::fprintf(stderr, "%s\n", UnreadableSettingsNote().c_str()); }

int Printed(void (*print)(std::FILE*)) {
    print(stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    OpenStandardDescriptors();
    const HostOptions options = ReadHostOptions(argc, argv);
    switch (options.action) {
    case HostAction::Help: return Printed(PrintUsage);
    case HostAction::Version: return Printed(PrintVersion);
    case HostAction::Refuse:
        std::fprintf(stderr, "scurrimps: %s\n", options.problem.c_str());
        return EXIT_USAGE;
    case HostAction::EmbeddedMode: EndOnSignalsAtOnce(); break;
    case HostAction::EntryRoutine: break;
    }
    std::string commandLine = CommandLineOf(argc, argv);
    if (options.loginLock) ChooseLoginLock();
    const bool saver = options.action == HostAction::EntryRoutine && IsSaverCommandLine(commandLine.data());
    if (const std::optional<rlim_t> stack = saver ? TooSmallStackLimit() : std::nullopt) {
        std::fprintf(stderr,
                     "scurrimps: the stack limit (ulimit -s) of %lu KiB is below the %lu KiB the saver "
                     "needs; not locking the screen\n",
                     static_cast<unsigned long>(*stack / 1024), static_cast<unsigned long>(kLeastStackBytes / 1024));
        return EXIT_CANNOT_LOCK;
    }
    // A broken connection is to reach the I/O error handler, not end the
    // process without a word.
    signal(SIGPIPE, SIG_IGN);
    // Before any display is opened: the command waits here for the word that
    // the screen is held, or for the end of a saver that could not hold it.
    if (options.daemonize) ready_notice::GoIntoBackground();

    const std::optional<hold::HeldModule> held = hold::HeldModuleOfEnvironment();
    HINSTANCE instance = HINSTANCE();
    if (options.action == HostAction::EntryRoutine) instance = RegisterModule(ProgramModule());
    // a Wayland lock's module has only its holder's channel: nothing else to run as
    if (held && held->wayland) return instance && saver ? RunWaylandModule(instance, *held, commandLine) : 4;
    // A lock on Wayland: the holder locks the session before anything else is loaded.
    if (instance && !held && saver && !SaverRunsOnX11() && WaylandHolderChosen() &&
        (options.loginLock || SaverStartsAsLock(instance))) {
        WaylandHolderStart start;
        start.anotherSaverRuns = AnotherSaverRunsOnCompositor;
        start.sealSettings = SealedSettingsAtStart;
        start.locked = WaylandLockHeld;
        start.loginLock = options.loginLock;
        return RunWaylandHolder(start);
    }
    // A lock on X11: the holder covers the screen before anything else is loaded.
    if (instance && !held && saver && SaverRunsOnX11() && (options.loginLock || SaverStartsAsLock(instance))) {
        HolderStart start;
        start.anotherSaverRuns = AnotherSaverRunsOnHeldDisplay;
        start.sealSettings = SealedSettingsAtStart;
        start.sayNoDisplay = SayNoDisplay;
        start.saySettingsUnreadable = SaySettingsUnreadable;
        start.loginLock = options.loginLock;
        return RunHolder(start);
    }

    OpenedBackend opened = held ? OpenBackend(false, true) : OpenBackend(saver, options.action == HostAction::EmbeddedMode);
    if (opened.backend == nullptr) return 1;
    platform::SetBackend(opened.backend);
    // A saver reads whether it is a lock as its window is made: the process
    // that holds its screen is the lock's host from the start. The settings
    // dialog and embedded mode hold nothing.
    if (saver && options.action == HostAction::EntryRoutine) {
        if (opened.x11 != nullptr) platform::SetLockHost(opened.x11);
        if (opened.wayland != nullptr) platform::SetLockHost(opened.wayland);
    }

    int exitCode = 0;
    if (options.action == HostAction::EmbeddedMode) {
        exitCode = RunInGivenWindow(*opened.x11, options);
    } else if (held && saver && opened.x11 != nullptr) {
        // The holder has the mark of the running saver, the window and the grabs.
        if (held->settingsAtStart) {
            char settingsFile[32] = "";
            LoadString(instance, IDS_INI_FILE, settingsFile, sizeof settingsFile);
            platform::KeepProfileReadAtStart(settingsFile, *held->settingsAtStart);
        }
        if (!opened.x11->UseHeldSaver(held->window, held->channel)) {
            std::fprintf(stderr, "scurrimps: the holder of the lock does not answer\n");
            return 4;
        }
        exitCode = opened.x11->FinishHeldModule(SaverMain(instance, HINSTANCE(), commandLine.data(), SW_SHOWNORMAL));
    } else {
        bool anotherSaver = saver && AnotherSaverRuns(opened);
        // A lock asked for is not given up for another saver, which may not
        // be one: it takes the input or says that it could not.
        HINSTANCE previousInstance = anotherSaver && !options.loginLock ? instance : HINSTANCE();
        exitCode = SaverMain(instance, previousInstance, commandLine.data(), SW_SHOWNORMAL);
    }
    opened.Close();
    return exitCode;
}
