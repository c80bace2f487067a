// Process start-up: the standard descriptors, the host's own options
// (--help, --version, embedded mode), the display, the mark of a running saver,
// and then the program's own entry routine, whose result is the exit code.
// Without a display the program ends at once with code 1; a connection lost
// later ends it with code 3 (see platform/x11/x11_display.cpp).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/constants.h"
#include "platform/core/backend.h"
#include "platform/module.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_instance_lock.h"
#include "shell/host_options.h"
#include "shell/saver_main.h"
#include "shell/embedded_mode_start.h"
#include "shell/usage.h"

namespace {

std::string CommandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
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

// Marks this saver as running and tells whether another one on the same
// display already was. Only savers count: an open settings dialog does not
// keep the screen from being locked.
bool AnotherSaverRuns(const std::string& displayName) {
    std::string error;
    const std::string directory = x11::InstanceLockDirectory(&error);
    x11::InstanceMark mark;
    if (directory.empty()) {
        mark.error = error;
    } else {
        mark = x11::HoldInstanceMark(directory + "/scurrimps-" + x11::LockNameForDisplay(displayName) +
                                     ".lock");
    }
    if (!mark.error.empty()) {
        std::fprintf(stderr, "scurrimps: cannot mark this copy as running: %s\n", mark.error.c_str());
    }
    return mark.previousInstance;
}

// The backend on $DISPLAY, or nullptr after saying why there is none.
x11::X11Backend* OpenBackend() {
    auto opened = std::make_unique<x11::X11Backend>();
    if (!opened->Open(nullptr)) {
        const char* name = XDisplayName(nullptr);
        if (name == nullptr || name[0] == '\0') {
            std::fprintf(stderr, "scurrimps: cannot open display: DISPLAY is not set\n");
        } else {
            std::fprintf(stderr, "scurrimps: cannot open display \"%s\"\n", name);
        }
        return nullptr;
    }
    // Never deleted: the platform's own objects may still call on it while
    // the process ends, and once closed it answers them harmlessly.
    return opened.release();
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
    case HostAction::EmbeddedMode: EndOnSignalsAtOnce(); break;
    case HostAction::EntryRoutine: break;
    }
    std::string commandLine = CommandLineOf(argc, argv);
    // A broken connection is to reach the I/O error handler, not end the
    // process without a word.
    signal(SIGPIPE, SIG_IGN);

    x11::X11Backend* backend = OpenBackend();
    if (backend == nullptr) return 1;
    platform::SetBackend(backend);

    int exitCode = 0;
    if (options.action == HostAction::EmbeddedMode) {
        exitCode = RunInGivenWindow(*backend, options);
    } else {
        HINSTANCE instance = RegisterModule(ProgramModule());
        bool anotherSaver =
            IsSaverCommandLine(commandLine.data()) && AnotherSaverRuns(backend->DisplayName());
        HINSTANCE previousInstance = anotherSaver ? instance : HINSTANCE();
        exitCode = SaverMain(instance, previousInstance, commandLine.data(), SW_SHOWNORMAL);
    }
    backend->Close();
    return exitCode;
}
