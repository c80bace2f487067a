// Wait(): what the compositor sent is turned into the core's events, the
// surfaces that the compositor is ready for are committed, and the process
// sleeps on the connection until the next event, key repeat or deadline.
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

#include "platform/wayland/wayland_backend.h"

namespace wayland {

bool WaylandBackend::Roundtrip() {
    if (display_ == nullptr || failed_) return false;
    if (wl_display_roundtrip(display_) < 0) failed_ = true;
    return !failed_;
}

// Reads and dispatches what arrives within timeout ms (-1: until something
// does); false once the connection is broken.
bool WaylandBackend::Dispatch(int timeout) {
    if (display_ == nullptr || failed_) return false;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            failed_ = true;
            return false;
        }
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        failed_ = true;
        return false;
    }
    pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&connection, 1, timeout);
    if (ready > 0) {
        if (wl_display_read_events(display_) < 0) {
            failed_ = true;
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) failed_ = true;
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
    if (wl_display_dispatch_pending(display_) < 0) failed_ = true;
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
    if (repeating_) {
        const auto left = static_cast<std::int32_t>(repeatAt_ - Now());
        timeout = timeout < 0 ? std::max(0, left) : std::min(timeout, std::max(0, left));
    }
    if (!Dispatch(timeout)) return false;
    RepeatDue();
    Deliver(sink);
    CommitDue();
    wl_display_flush(display_);
    return !failed_;
}

}  // namespace wayland
