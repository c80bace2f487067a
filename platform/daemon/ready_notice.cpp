#include "platform/daemon/ready_notice.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace ready_notice {
namespace {

// The write end of the pipe that the waiting command reads; -1 once told,
// or when nothing waits.
int notice = -1;

int ResultOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The child's result, once it has ended; -1 while it runs (or when it is
// not ours to wait for).
int EndedChild(pid_t child, bool block) {
    int status = 0;
    pid_t got = 0;
    do {
        got = waitpid(child, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    return got == child ? ResultOf(status) : -1;
}

// True when the byte is there; a child may have written it and ended
// before the pipe was read.
bool WordArrived(int readEnd) {
    char byte = 0;
    ssize_t got = 0;
    do {
        got = read(readEnd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

void OnDevNull(int fd, int flags) {
    const int null = open("/dev/null", flags);
    if (null < 0) return;
    if (null != fd) {
        dup2(null, fd);
        close(null);
    }
}

}  // namespace

int AwaitReady(int readEnd, pid_t child) {
    // The child's end is watched beside the pipe: a process that the child
    // started and that inherited the write end must not keep the command
    // waiting after the child has gone.
    const int childEnd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    // and the pipe is read without waiting, for that process may hold it open
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    int result = -1;
    while (result < 0) {
        pollfd fds[2] = {{readEnd, POLLIN, 0}, {childEnd, POLLIN, 0}};
        const int ready = poll(fds, childEnd >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        if ((fds[0].revents & POLLIN) != 0 && WordArrived(readEnd)) {
            result = 0;
        } else if (ready < 0 || fds[0].revents != 0 || fds[1].revents != 0) {
            // the pipe closed, or the child ended: it has no more to say
            const int ended = EndedChild(child, true);
            result = WordArrived(readEnd) ? 0 : (ended >= 0 ? ended : 1);
        }
    }
    if (childEnd >= 0) close(childEnd);
    close(readEnd);
    return result;
}

bool GoIntoBackground() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("scurrimps: cannot go into the background; staying in the foreground");
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("scurrimps: cannot go into the background; staying in the foreground");
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child > 0) {
        close(ends[1]);
        _exit(AwaitReady(ends[0], child));
    }
    close(ends[0]);
    notice = ends[1];
    // Out of the starter's session: its terminal's hangup and Ctrl+C, and
    // its end, are not the lock's.
    setsid();
    OnDevNull(STDIN_FILENO, O_RDONLY);
    OnDevNull(STDOUT_FILENO, O_WRONLY);
    return true;
}

bool Awaited() { return notice >= 0; }

void TellReady() {
    if (notice < 0) return;
    const char byte = 1;
    ssize_t written = 0;
    do {
        written = write(notice, &byte, 1);
    } while (written < 0 && errno == EINTR);
    close(notice);
    notice = -1;
}

}  // namespace ready_notice
