#include "platform/x11/x11_instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace x11 {
namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

std::string ErrorText(const std::string& what) { return what + ": " + std::strerror(errno); }

void SleepMilliseconds(long ms) {
    timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

// An open-file-description lock: one per open of the file, so that two opens
// in one process are told apart just as two processes are.
bool SetLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

std::string LockNameForDisplay(std::string_view displayName) {
    std::size_t colon = displayName.rfind(':');
    if (colon != std::string_view::npos) {
        // "host:1.0" and "host:1" are the same display...
        std::size_t dot = displayName.find('.', colon);
        if (dot != std::string_view::npos) displayName = displayName.substr(0, dot);
        // ...and ":1", "unix:1" and "localhost:1" the same local one.
        std::string_view host = displayName.substr(0, colon);
        if (host == "unix" || host == "localhost") displayName.remove_prefix(colon);
    }
    std::string name(displayName);
    for (char& c : name) {
        if (!IsNameCharacter(c)) c = '_';
    }
    return name;
}

bool IsPrivateDirectory(const std::string& path, std::string* error) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        *error = ErrorText(path);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = path + ": not a directory";
        return false;
    }
    if (status.st_uid != geteuid()) {
        *error = path + ": owned by another user";
        return false;
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *error = path + ": writable by other users";
        return false;
    }
    return true;
}

std::string InstanceLockDirectory(std::string* error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string ignored;
        if (IsPrivateDirectory(runtime, &ignored)) return runtime;
    }
    std::string fallback = "/tmp/scurrimps-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = ErrorText(fallback);
        return {};
    }
    if (!IsPrivateDirectory(fallback, error)) return {};
    return fallback;
}

InstanceMark HoldInstanceMark(const std::string& path) {
    InstanceMark mark;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        mark.error = ErrorText(path);
        return mark;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
        mark.error = path + ": not a file of this user";
        close(fd);
        return mark;
    }
    if (SetLock(fd, F_WRLCK)) {
        // A record lock changes type in place, with no moment unlocked in
        // which a second copy could also find itself alone.
        mark.held = SetLock(fd, F_RDLCK);
    } else if (errno == EAGAIN || errno == EACCES) {
        mark.previousInstance = true;
        // A copy that is starting holds the exclusive lock only for an instant.
        for (int attempt = 0; attempt < 100 && !mark.held; ++attempt) {
            mark.held = SetLock(fd, F_RDLCK);
            if (!mark.held) SleepMilliseconds(10);
        }
    }
    if (!mark.held) {
        mark.error = ErrorText(path);
        close(fd);
    }
    // Otherwise fd stays open, and the lock held, until the process ends.
    return mark;
}

}  // namespace x11
