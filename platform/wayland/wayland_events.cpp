// Wait(): what the compositor sent is turned into the core's events, the
// surfaces that the compositor is ready for are committed, and the process
// sleeps on the connection until the next event, key repeat or deadline.
#include <poll.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <cstdlib>
#include <vector>

#include "platform/wayland/wayland_backend.h"

namespace wayland {

// A broken connection, or a request the compositor refused, ends the
// program as a lost X connection does: with 3. A lock through
// ext-session-lock stays locked without this process.
void WaylandBackend::Lost() {
    failed_ = true;
    if (!opened_ || display_ == nullptr) return;
    const int error = wl_display_get_error(display_);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    if (error == EPROTO) {
        const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        if (LastLibraryMessage()[0] != '\0') {
            std::fprintf(stderr, "scurrimps: the compositor refused a request: %s\n", LastLibraryMessage());
        } else {
            std::fprintf(stderr, "scurrimps: the compositor refused a request (%s error %u)\n",
                         interface != nullptr ? interface->name : "unknown", code);
        }
    } else {
        std::fprintf(stderr, "scurrimps: lost the connection to the Wayland compositor\n");
    }
    // refused while taking the input (another locker holds it): not locked
    std::_Exit(settlingLock_ ? 2 : 3);
}

bool WaylandBackend::Roundtrip() {
    if (display_ == nullptr || failed_) return false;
    if (wl_display_roundtrip(display_) < 0) Lost();
    return !failed_;
}

// Reads and dispatches what arrives within timeout ms (-1: until something
// does), and queues word of each descriptor the core watches that became
// ready (a password check's answer); false once the connection is broken.
bool WaylandBackend::Dispatch(int timeout) {
    if (display_ == nullptr || failed_) return false;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            Lost();
            return false;
        }
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        Lost();
        return false;
    }
    std::vector<pollfd> polled{pollfd{wl_display_get_fd(display_), POLLIN, 0}};
    for (int fd : platform::WatchedDescriptors()) polled.push_back(pollfd{fd, POLLIN, 0});
    const int ready = poll(polled.data(), polled.size(), timeout);
    for (std::size_t i = 1; ready > 0 && i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        const int fd = polled[i].fd;
        Queue([fd](platform::EventSink& sink) { sink.OnDescriptorReady(fd); });
    }
    if (ready > 0 && polled[0].revents != 0) {
        if (wl_display_read_events(display_) < 0) {
            Lost();
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) Lost();
    return !failed_;
}

void WaylandBackend::Deliver(platform::EventSink& sink) {
    // Handlers may queue more (a drawing that configures a surface).
    while (!events_.empty()) {
        auto event = std::move(events_.front());
        events_.pop_front();
        event(sink);
    }
}

bool WaylandBackend::Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) {
    if (display_ == nullptr || failed_) return false;
    if (wl_display_dispatch_pending(display_) < 0) Lost();
    RelockDue();
    RepeatDue();
    if (!events_.empty()) {
        Deliver(sink);
        CommitDue();
        wl_display_flush(display_);
        return !failed_;
    }
    CommitDue();
    int timeout = -1;
    if (deadline) {
        const auto left = static_cast<std::int32_t>(*deadline - Now());
        if (left <= 0) {
            wl_display_flush(display_);
            return !failed_;
        }
        timeout = left;
    }
    for (const auto& [due, at] : {std::pair{keys_.repeating, keys_.repeatAt}, std::pair{relocking_, relockAt_}}) {
        if (!due) continue;
        const auto left = std::max(0, static_cast<int>(static_cast<std::int32_t>(at - Now())));
        timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    if (!Dispatch(timeout)) return false;
    RepeatDue();
    Deliver(sink);
    CommitDue();
    wl_display_flush(display_);
    return !failed_;
}

}  // namespace wayland
