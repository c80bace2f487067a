#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/wayland_backend.h"
#include "viewporter-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {
namespace {

// The pong must carry the ping's own serial. It is sent only while events are dispatched, so a
// program that stops dispatching can be taken for hung.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener{Ping};

}  // namespace

WaylandBackend::~WaylandBackend() { Close(); }

bool WaylandBackend::Open(const char* displayName) {
    if (!LoadClientLibrary()) return false;
    KeepLibraryMessages();
    display_ = wl_display_connect(displayName);
    if (display_ == nullptr) return false;
    registry_ = wl_display_get_registry(display_);
    ListenToRegistry(registry_, this);
    // the globals, then what the outputs and the seat say of themselves
    if (!Roundtrip() || !Roundtrip() || compositor_ == nullptr || shm_ == nullptr) {
        Close();
        return false;
    }
    opened_ = true;
    return true;
}

void WaylandBackend::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version) {
    switch (lockGlobals_.Bind(registry, name, interface, version)) {
    case LockGlobals::Bound::Seat: devices_.Watch(seat_, this); return;
    case LockGlobals::Bound::OutputManager:
        for (auto& output : outputs_) WatchLogicalOutput(*output);
        return;
    case LockGlobals::Bound::Other: return;
    case LockGlobals::Bound::None: break;
    }
    const std::string_view which = interface;
    if (which == wl_subcompositor_interface.name) {
        subcompositor_ = Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (which == wl_output_interface.name) {
        AddOutput(registry, name, version);
    } else if (which == xdg_wm_base_interface.name) {
        wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
        decorations_ = Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface,
                                                        version, 1);
    } else if (which == wp_viewporter_interface.name) {
        viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name) {
        fractionalScales_ = Bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                 &wp_fractional_scale_manager_v1_interface, version, 1);
    }
}

void WaylandBackend::Close() {
    if (display_ == nullptr) return;
    // A session lock still held here was never opened by the password: the
    // compositor keeps the session locked without this process.
    if (sessionLock_ != nullptr) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
        display_ = nullptr;
        return;
    }
    for (auto& [native, state] : windows_) Unmap(state);
    windows_.clear();
    EndLock();
    devices_.Release();
    for (auto& output : outputs_) {
        if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    outputs_.clear();
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
    if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
    if (outputManager_ != nullptr) zxdg_output_manager_v1_destroy(outputManager_);
    if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
    if (inhibitManager_ != nullptr) zwlr_input_inhibit_manager_v1_destroy(inhibitManager_);
    if (lockManager_ != nullptr) ext_session_lock_manager_v1_destroy(lockManager_);
    if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
    if (fractionalScales_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractionalScales_);
    if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    seat_ = nullptr;
    wmBase_ = nullptr;
    decorations_ = nullptr;
    outputManager_ = nullptr;
    layerShell_ = nullptr;
    inhibitManager_ = nullptr;
    lockManager_ = nullptr;
    viewporter_ = nullptr;
    fractionalScales_ = nullptr;
    subcompositor_ = nullptr;
    shm_ = nullptr;
    compositor_ = nullptr;
    registry_ = nullptr;
    wl_display_flush(display_);
    wl_display_disconnect(display_);
    display_ = nullptr;
    fonts_.Release();
}

std::string WaylandBackend::CompositorIdentity() const { return wayland::CompositorIdentity(display_); }

// The session lock is preferred. The fallback needs both parts, layer surfaces to cover the screen
// and the inhibitor to keep input from other clients, so a layer shell alone gives None.
LockKind WaylandBackend::LockOffered() const {
    if (lockManager_ != nullptr) return LockKind::SessionLock;
    if (layerShell_ != nullptr && inhibitManager_ != nullptr) return LockKind::InputInhibitor;
    return LockKind::None;
}

bool WaylandBackend::WindowManagerDecorates() { return decorations_ != nullptr; }

std::uint32_t WaylandBackend::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds, wrapping to 0 after about 49.7 days. Compare two times only by their signed
    // difference, as Wait does: a deadline of 5 seen at 4294967290 is still 11 ms ahead.
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace wayland
