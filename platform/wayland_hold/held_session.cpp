#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "platform/wayland_hold/held_session.h"
#include "viewporter-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wayland_hold {
namespace {

// How long the compositor may take to lock and show the covers.
constexpr int kSettleMs = 5000;
// How soon a lock that the compositor refused is asked for again.
constexpr std::uint32_t kRelockRetryMs = 1000;

HeldSession& Of(void* data) { return *static_cast<HeldSession*>(data); }

void Locked(void* data, ext_session_lock_v1*) { Of(data).OnLocked(); }
void Finished(void* data, ext_session_lock_v1*) { Of(data).OnFinished(); }
const ext_session_lock_v1_listener kLockListener{Locked, Finished};

std::uint32_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

// Every object let go of on this side alone, no request sent: a lock still
// held here was never opened by the password, and the compositor keeps the
// session locked without this process.
HeldSession::~HeldSession() {
    const auto forget = [](void* proxy) {
        if (proxy != nullptr) wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
    };
    ForgetCursor();
    for (auto& output : outputs_) {
        for (HeldBuffer& buffer : output->buffers) forget(buffer.buffer);
        forget(output->fractional);
        forget(output->viewport);
        forget(output->lockSurface);
        forget(output->layer);
        forget(output->surface);
        forget(output->xdgOutput);
        forget(output->output);
        if (output->pool >= 0) close(output->pool);
    }
    for (void* proxy : {static_cast<void*>(devices_.Keyboard()), static_cast<void*>(devices_.Pointer()), static_cast<void*>(seat_),
                        static_cast<void*>(lock_), static_cast<void*>(inhibitor_), static_cast<void*>(lockManager_),
                        static_cast<void*>(inhibitManager_), static_cast<void*>(layerShell_),
                        static_cast<void*>(viewporter_), static_cast<void*>(fractionalScales_),
                        static_cast<void*>(outputManager_), static_cast<void*>(shm_), static_cast<void*>(compositor_),
                        static_cast<void*>(registry_)}) {
        forget(proxy);
    }
    if (display_ != nullptr) wl_display_disconnect(display_);
    if (keymap_ >= 0) close(keymap_);
}

bool HeldSession::Open() {
    if (!wayland::LoadClientLibrary()) return false;
    wayland::KeepLibraryMessages();
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) return false;
    registry_ = wl_display_get_registry(display_);
    wayland::ListenToRegistry(registry_, this);
    // the globals, then what the outputs say of themselves
    return Roundtrip() && Roundtrip() && compositor_ != nullptr && shm_ != nullptr;
}

void HeldSession::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    switch (lockGlobals_.Bind(registry, name, interface, version)) {
    case wayland::LockGlobals::Bound::Seat: devices_.Watch(seat_, this); break;
    case wayland::LockGlobals::Bound::OutputManager:
        for (auto& output : outputs_) WatchLogical(*output);
        break;
    case wayland::LockGlobals::Bound::Other: break;
    case wayland::LockGlobals::Bound::None: {
        const std::string_view which = interface;
        if (which == wl_output_interface.name) {
            AddOutput(registry, name, version);
        } else if (which == wp_viewporter_interface.name) {
            viewporter_ = wayland::Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
        } else if (which == wp_fractional_scale_manager_v1_interface.name) {
            fractionalScales_ = wayland::Bind<wp_fractional_scale_manager_v1>(
                registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
        }
        break;
    }
    }
}

std::string HeldSession::CompositorIdentity() const { return wayland::CompositorIdentity(display_); }

HeldSession::LockResult HeldSession::Lock() {
    if (lockManager_ != nullptr) {
        lock_ = ext_session_lock_manager_v1_lock(lockManager_);
        ext_session_lock_v1_add_listener(lock_, &kLockListener, this);
    } else if (layerShell_ != nullptr && inhibitManager_ != nullptr) {
        inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(inhibitManager_);
    } else {
        return LockResult::NoProtocol;
    }
    locking_ = true;
    for (auto& output : outputs_)
        if (output->done) Cover(*output);
    const std::uint32_t until = Now() + kSettleMs;
    // a lock ended as soon as it was made is made again meanwhile
    const auto answered = [this] {
        if (lost_ || (finished_ && !relocking_)) return true;
        return (lock_ == nullptr || locked_) && AllCovered();
    };
    while (!answered()) {
        auto left = static_cast<std::int32_t>(until - Now());
        if (left <= 0) break;
        if (!BeforeSleep()) break;
        if (relocking_) left = std::min(left, std::max<std::int32_t>(0, static_cast<std::int32_t>(relockAt_ - Now())));
        pollfd fd{Descriptor(), POLLIN, 0};
        const int ready = poll(&fd, 1, left);
        if (!AfterSleep(ready > 0)) break;
    }
    // refused while taking the input: another locker holds it
    if (lost_) return inhibitor_ != nullptr && wl_display_get_error(display_) == EPROTO ? LockResult::Refused
                                                                                      : LockResult::Lost;
    if ((finished_ && !relocking_) || !answered() || (lock_ != nullptr && !locked_)) return LockResult::Refused;
    wl_display_flush(display_);
    return LockResult::Locked;
}

// Before "locked": the compositor refused the lock. After it: the
// compositor ended it without the password, and it is taken again, with
// new covers, at once and then each second while it is refused: the
// screen stays locked until the password opens it.
void HeldSession::OnFinished() {
    finished_ = true;
    if (!locked_ && !relocking_) return;
    relockAt_ = Now() + (relocking_ ? kRelockRetryMs : 0);
    relocking_ = true;
    locked_ = false;
}

void HeldSession::RelockDue() {
    if (!relocking_ || static_cast<std::int32_t>(Now() - relockAt_) < 0) return;
    relockAt_ = Now() + kRelockRetryMs;
    for (auto& output : outputs_) Uncover(*output);
    ext_session_lock_v1_destroy(lock_);
    lock_ = ext_session_lock_manager_v1_lock(lockManager_);
    ext_session_lock_v1_add_listener(lock_, &kLockListener, this);
    finished_ = false;
    for (auto& output : outputs_)
        if (output->done) Cover(*output);
}

std::optional<std::uint32_t> HeldSession::Due() const {
    if (relocking_) return relockAt_;
    return std::nullopt;
}

void HeldSession::Unlock() {
    if (display_ == nullptr || lost_) return;
    for (auto& output : outputs_) Uncover(*output);
    if (lock_ != nullptr) ext_session_lock_v1_unlock_and_destroy(lock_);
    if (inhibitor_ != nullptr) zwlr_input_inhibitor_v1_destroy(inhibitor_);
    lock_ = nullptr;
    inhibitor_ = nullptr;
    Roundtrip();
}

bool HeldSession::Roundtrip() {
    if (display_ == nullptr || lost_) return false;
    if (wl_display_roundtrip(display_) < 0) lost_ = true;
    return !lost_;
}

int HeldSession::Descriptor() const { return wl_display_get_fd(display_); }

// The events already read are dispatched, what is to be sent is sent, and
// a read is prepared for the sleep.
bool HeldSession::BeforeSleep() {
    if (lost_) return false;
    RelockDue();
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            lost_ = true;
            return false;
        }
    }
    reading_ = true;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        reading_ = false;
        lost_ = true;
        return false;
    }
    return true;
}

bool HeldSession::AfterSleep(bool readable) {
    if (reading_) {
        reading_ = false;
        if (readable) {
            if (wl_display_read_events(display_) < 0) lost_ = true;
        } else {
            wl_display_cancel_read(display_);
        }
    }
    if (!lost_ && wl_display_dispatch_pending(display_) < 0) lost_ = true;
    if (!lost_) wl_display_flush(display_);
    return !lost_;
}

std::string HeldSession::LostReason() const {
    if (display_ != nullptr && wl_display_get_error(display_) == EPROTO) {
        const char* message = wayland::LastLibraryMessage();
        if (message[0] != '\0') return std::string("the compositor refused a request: ") + message;
        return "the compositor refused a request";
    }
    return "lost the connection to the Wayland compositor";
}

}  // namespace wayland_hold
