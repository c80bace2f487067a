// Guarding the process of a lock: signals a terminal sends are ignored, and the
// process is made undumpable, so that the password being typed can be read
// neither from a core file nor through ptrace or /proc/<pid>/mem by another
// process of the same user. SIGTERM keeps its default: session managers and
// idle helpers end a locker with it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/x11/x11_backend.h"

namespace x11 {

void X11Backend::GuardLockedProcess() {
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace x11
