// Holding the input for a protected saver. Where the compositor offers
// ext-session-lock, the saver's surfaces are the lock's, and the session
// stays locked until the password gives it back, even if this process dies.
// Else the input inhibitor keeps every other client from the input while the
// saver's layer surfaces cover the outputs; the compositor forgets that one
// when the process dies. With neither there is no lock.
#include <poll.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>

#include "ext-session-lock-v1-client-protocol.h"
#include "platform/daemon/ready_notice.h"
#include "platform/hardening/process_hardening.h"
#include "platform/wayland/wayland_backend.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"

namespace wayland {
namespace {

// How long the compositor may take to lock, or to show the saver.
constexpr std::uint32_t kSettleMs = 5000;
// How soon a lock that the compositor refused is asked for again.
constexpr std::uint32_t kRelockRetryMs = 1000;

void Locked(void* data, ext_session_lock_v1*) { static_cast<WaylandBackend*>(data)->OnLocked(); }
void Finished(void* data, ext_session_lock_v1*) { static_cast<WaylandBackend*>(data)->OnLockFinished(); }
const ext_session_lock_v1_listener kLockListener{Locked, Finished};

}  // namespace

void WaylandBackend::GuardLockedProcess() {
    lockWanted_ = true;
    hardening::HardenLockProcess([this] { LoadDialogGlyphs(); });
}

// The dialogs' fonts at the windows' scale, with every glyph.
void WaylandBackend::LoadDialogGlyphs() {
    const std::string characters = hardening::AllDialogCharacters();
    for (int points : {8, 10}) {
        for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
    }
}

bool WaylandBackend::StartLock() {
    if (sessionLock_ != nullptr || inhibitor_ != nullptr) return true;
    switch (LockOffered()) {
    case LockKind::SessionLock:
        sessionLock_ = ext_session_lock_manager_v1_lock(lockManager_);
        ext_session_lock_v1_add_listener(sessionLock_, &kLockListener, this);
        return true;
    case LockKind::InputInhibitor:
        inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(inhibitManager_);
        return true;
    case LockKind::None: return false;
    }
    return false;
}

// Before "locked": the compositor refused (another lock holds the session).
// After it: the compositor ended the lock without the password, and the
// saver locks again, for the screen stays locked until the password opens it.
void WaylandBackend::OnLockFinished() {
    if (locked_ || relocking_) {
        relockAt_ = Now() + (relocking_ ? kRelockRetryMs : 0);
        relocking_ = true;
    }
    lockFinished_ = true;
    locked_ = false;
}

// A new lock, with new surfaces on every output; tried again a moment later
// while the compositor refuses it.
void WaylandBackend::RelockDue() {
    if (!relocking_ || static_cast<std::int32_t>(Now() - relockAt_) < 0) return;
    WindowState* saver = Find(saver_);
    if (saver == nullptr) {
        relocking_ = false;
        return;
    }
    relockAt_ = Now() + kRelockRetryMs;
    for (auto& [native, state] : windows_)
        if (state.spec.role == platform::WindowRole::OverSaver) Unmap(state);
    Unmap(*saver);
    if (sessionLock_ != nullptr) ext_session_lock_v1_destroy(sessionLock_);
    sessionLock_ = nullptr;
    locked_ = false;
    lockFinished_ = false;
    MapSaver(saver_, *saver);
    RemapDialogsOverSaver();
    wl_display_flush(display_);
}

void WaylandBackend::OnLocked() {
    locked_ = true;
    relocking_ = false;
}

// Waits, a bounded time, until the compositor has answered: the session
// locked or refused, or the saver's surfaces shown over every output.
bool WaylandBackend::SettleLock() {
    const std::uint32_t until = Now() + kSettleMs;
    const auto shown = [this] {
        WindowState* saver = Find(saver_);
        if (saver == nullptr || saver->surfaces.empty()) return false;
        for (auto& surface : saver->surfaces)
            if (!surface->configured) return false;
        return true;
    };
    // a lock ended as soon as it was made is made again meanwhile
    const auto answered = [&] {
        if (failed_ || (lockFinished_ && !relocking_)) return true;
        if (sessionLock_ != nullptr) return locked_ && shown();
        return shown();
    };
    while (!answered()) {
        RelockDue();
        CommitDue();
        auto left = static_cast<std::int32_t>(until - Now());
        if (relocking_) left = std::min(left, std::max<std::int32_t>(0, static_cast<std::int32_t>(relockAt_ - Now())));
        if (static_cast<std::int32_t>(until - Now()) <= 0 || !Dispatch(left)) break;
    }
    CommitDue();
    wl_display_flush(display_);
    if (failed_ || lockFinished_ || !shown()) return false;
    if (sessionLock_ != nullptr) return locked_;
    return inhibitor_ != nullptr;
}

// A protected saver asks before it runs; an unprotected one holds the
// keyboard by its surfaces' role.
bool WaylandBackend::InputGrabbed(platform::NativeWindow saver) {
    if (display_ == nullptr || saver != saver_ || Find(saver) == nullptr) return false;
    if (!lockWanted_) return !failed_;
    if (sessionLock_ == nullptr && inhibitor_ == nullptr) return false;
    settlingLock_ = true;
    const bool held = SettleLock();
    settlingLock_ = false;
    return held;
}

// The saver holds the screen (a lock has waited for the compositor's word in
// InputGrabbed): a command waiting in the foreground (-f) is told, once the
// compositor shows an unprotected saver's surfaces too.
void WaylandBackend::SaverShown(platform::NativeWindow saver) {
    if (!ready_notice::Awaited() || saver != saver_) return;
    if (!lockWanted_) SettleLock();
    if (!failed_) ready_notice::TellReady();
}

// Only the saver's end, after the password, unlocks the session.
void WaylandBackend::EndLock() {
    relocking_ = false;
    if (sessionLock_ != nullptr) {
        if (locked_ && !lockFinished_) {
            ext_session_lock_v1_unlock_and_destroy(sessionLock_);
        } else {
            ext_session_lock_v1_destroy(sessionLock_);
        }
        sessionLock_ = nullptr;
        locked_ = false;
        Roundtrip();
    }
    if (inhibitor_ != nullptr) {
        zwlr_input_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
        Roundtrip();
    }
}

}  // namespace wayland
