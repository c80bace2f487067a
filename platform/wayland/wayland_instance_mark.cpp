/*
 * Opens or creates a lock file named after the compositor's identity and asks for a write lock on
 * it: success returns the mark as it started, a lock held by another process sets
 * previousInstance, and other failures fill error.
 */
#include "platform/wayland/wayland_instance_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wayland {

CompositorMark HoldCompositorMark(const std::string& directory, const std::string& identity) {
    CompositorMark mark;
    if (identity.empty()) {
        mark.error = "the compositor's process is not known";
        return mark;
    }
    const std::string path = directory + "/scurrimps-wayland-" + identity + ".lock";
    // held open, and locked, until the process ends
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        mark.error = path + ": " + std::strerror(errno);
        return mark;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_SETLK fails at once instead of waiting. On success fd stays open, for closing it would
    // drop the lock.
    if (fcntl(fd, F_SETLK, &whole) == 0) return mark;
    // Kept before close, which may change errno.
    const int failure = errno;
    close(fd);
    if (failure == EACCES || failure == EAGAIN) {
        mark.previousInstance = true;
    } else {
        mark.error = path + ": " + std::strerror(failure);
    }
    return mark;
}

}  // namespace wayland
