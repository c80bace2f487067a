// Process start-up: the standard descriptors, the host's own options
// (--help, --version, saver mode), the display, the mark of a running saver,
// and then the program's own entry routine, whose result is the exit code.
// Without a display the program ends at once with code 1; a connection lost
// later ends it with code 3 (see platform/x11/x11_display.cpp). The display is
// an X server or a Wayland compositor (shell/open_backend.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/constants.h"
#include "platform/core/backend.h"
#include "platform/module.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_instance_mark.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_instance_lock.h"
#include "password/login_lock.h"
#include "shell/host_options.h"
#include "shell/open_backend.h"
#include "shell/saver_main.h"
#include "shell/saver_mode_start.h"
#include "shell/usage.h"

namespace {

// The arguments joined by blanks, the host's --lock left out.
std::string CommandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == LOGIN_LOCK_OPTION) continue;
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
// doubt there was none, and this one locks.
bool AnotherSaverRuns(const OpenedBackend& opened) {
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
        mark = x11::HoldInstanceMark(opened.x11->Connection(), directory);
    }
    if (!mark.error.empty()) {
        std::fprintf(stderr, "scurrimps: cannot mark this copy as running: %s\n", mark.error.c_str());
    }
    return mark.previousInstance;
}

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
    case HostAction::SaverMode: EndOnSignalsAtOnce(); break;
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

    OpenedBackend opened = OpenBackend(saver, options.action == HostAction::SaverMode);
    if (opened.backend == nullptr) return 1;
    platform::SetBackend(opened.backend);

    int exitCode = 0;
    if (options.action == HostAction::SaverMode) {
        exitCode = RunInGivenWindow(*opened.x11, options);
    } else {
        HINSTANCE instance = RegisterModule(ProgramModule());
        bool anotherSaver = saver && AnotherSaverRuns(opened);
        // A lock asked for is not given up for another saver, which may not
        // be one: it takes the input or says that it could not.
        HINSTANCE previousInstance = anotherSaver && !options.loginLock ? instance : HINSTANCE();
        exitCode = SaverMain(instance, previousInstance, commandLine.data(), SW_SHOWNORMAL);
    }
    opened.Close();
    return exitCode;
}
