#include "shell/embedded_mode_start.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/module.h"
#include "shell/embedded_mode.h"

namespace {

// Nothing to tidy that the X server does not do when the connection closes.
void EndNow(int) { _exit(0); }

}  // namespace

void EndOnSignalsAtOnce() {
    struct sigaction action {};
    action.sa_handler = EndNow;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int RunInGivenWindow(x11::X11Backend& backend, const HostOptions& options) {
    Window host = 0;  // the root
    if (options.windowId) {
        host = *options.windowId;
    } else if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named != nullptr && *named != 0) {
        const std::optional<unsigned long> id = ParseWindowId(named);
        if (!id) {
            // a malformed value, as --window-id 12abc is; 1 is for a window that is not there
            std::fprintf(stderr, "scurrimps: XSCREENSAVER_WINDOW is not a window id: '%s'\n", named);
            return EXIT_USAGE;
        }
        host = *id;
    }
    std::string problem;
    if (!backend.EmbedSaverIn(host, &problem)) {
        std::fprintf(stderr, "scurrimps: cannot draw in window 0x%lx: %s\n", host, problem.c_str());
        return 1;
    }
    return RunEmbeddedMode(RegisterModule(ProgramModule()), options.ziks);
}
