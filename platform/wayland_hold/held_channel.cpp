#include "platform/wayland_hold/held_channel.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace wayland_hold {

bool Send(int socket, const Record& record, int fd, int waitMs) {
    iovec data{const_cast<Record*>(&record), sizeof record};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    for (int tries = 0; tries < 3; ++tries) {
        const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(sizeof record)) return true;
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitMs > 0) {
            // a full socket is a reader that is busy, or one that no longer reads
            pollfd out{socket, POLLOUT, 0};
            if (poll(&out, 1, waitMs) <= 0) return false;
            continue;
        }
        return false;
    }
    return false;
}

std::optional<Record> Receive(int socket, int* fd, bool* closed) {
    *fd = -1;
    *closed = false;
    Record record;
    iovec data{&record, sizeof record};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do {
        got = recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    // every descriptor that came is taken, so that none is left open
    int received = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int one = -1;
            std::memcpy(&one, CMSG_DATA(header) + i * sizeof(int), sizeof one);
            if (received < 0) {
                received = one;
            } else {
                close(one);
            }
        }
    }
    if (got != static_cast<ssize_t>(sizeof record) || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (received >= 0) close(received);
        *closed = true;
        return std::nullopt;
    }
    *fd = received;
    return record;
}

}  // namespace wayland_hold
