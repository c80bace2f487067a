// The desktop's idle machinery, once the full-screen saver holds the screen:
// the X server's own screen saver would blank the ziks away, and a locker
// such as xss-lock -l keeps suspend waiting until the lock is in place, for
// as long as the descriptor it handed over in XSS_SLEEP_LOCK_FD stays open,
// and a command waiting in the foreground (-f) returns.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/daemon/ready_notice.h"
#include "platform/x11_hold/x11_idle_machinery.h"

namespace x11 {
namespace {

// The inherited descriptor that XSS_SLEEP_LOCK_FD names, or -1 when it names
// none: not a plain decimal number, one of the standard streams (never a
// lock, and needed for the messages), or not open.
int SleepLockDescriptor() {
    const char* value = std::getenv("XSS_SLEEP_LOCK_FD");
    if (value == nullptr) return -1;
    const std::string_view text = value;
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return -1;
    if (fd <= STDERR_FILENO) return -1;
    return fcntl(fd, F_GETFD) == -1 ? -1 : fd;
}

}  // namespace

void TellIdleMachineryCovered(Display* display) {
    XForceScreenSaver(display, ScreenSaverReset);
    XFlush(display);
    const int fd = SleepLockDescriptor();
    // Once only: afterwards the number may name a descriptor of our own.
    unsetenv("XSS_SLEEP_LOCK_FD");
    if (fd >= 0) close(fd);
    ready_notice::TellReady();
}

}  // namespace x11
