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

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    static_cast<WaylandBackend*>(data)->OnGlobal(registry, name, interface, version);
}
void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    static_cast<WaylandBackend*>(data)->OnGlobalRemoved(name);
}
const wl_registry_listener kRegistryListener{Global, GlobalRemove};

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener{Ping};

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

}  // namespace

WaylandBackend::~WaylandBackend() { Close(); }

bool WaylandBackend::Open(const char* displayName) {
    if (!LoadClientLibrary()) return false;
    KeepWaylandMessages();
    display_ = wl_display_connect(displayName);
    if (display_ == nullptr) return false;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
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
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name) {
        compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
    } else if (which == wl_subcompositor_interface.name) {
        subcompositor_ = Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (which == wl_shm_interface.name) {
        shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (which == wl_seat_interface.name && seat_ == nullptr) {
        seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        WatchSeat();
    } else if (which == wl_output_interface.name) {
        AddOutput(registry, name, version);
    } else if (which == xdg_wm_base_interface.name) {
        wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
        decorations_ = Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface,
                                                        version, 1);
    } else if (which == zxdg_output_manager_v1_interface.name) {
        outputManager_ = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
        for (auto& output : outputs_) WatchLogicalOutput(*output);
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (which == zwlr_input_inhibit_manager_v1_interface.name) {
        inhibitManager_ = Bind<zwlr_input_inhibit_manager_v1>(registry, name,
                                                              &zwlr_input_inhibit_manager_v1_interface, version, 1);
    } else if (which == ext_session_lock_manager_v1_interface.name) {
        lockManager_ = Bind<ext_session_lock_manager_v1>(registry, name, &ext_session_lock_manager_v1_interface,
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
    ReleaseKeyboard();
    ReleasePointer();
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

// The compositor's process as its socket tells it, with the time it
// started, since process ids are used again.
std::string WaylandBackend::CompositorIdentity() const {
    if (display_ == nullptr) return "";
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(wl_display_get_fd(display_), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
        return "";
    // read with plain calls: the streams would bring the whole of the C++
    // locale machinery into every run
    const int fd = open(("/proc/" + std::to_string(peer.pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) return "";
    const std::string_view line(buffer, static_cast<std::size_t>(got));
    // after the name, which may hold anything but ends at the last ')': the
    // state is field 3, the start time field 22
    std::size_t at = line.rfind(')');
    if (at == std::string_view::npos) return "";
    std::string_view field;
    for (int i = 3; i <= 22; ++i) {
        at = line.find_first_not_of(" \n", at + 1);
        if (at == std::string_view::npos) return "";
        const std::size_t end = std::min(line.find_first_of(" \n", at), line.size());
        field = line.substr(at, end - at);
        at = end;
    }
    return std::to_string(peer.pid) + "-" + std::string(field);
}

LockKind WaylandBackend::LockOffered() const {
    if (lockManager_ != nullptr) return LockKind::SessionLock;
    if (layerShell_ != nullptr && inhibitManager_ != nullptr) return LockKind::InputInhibitor;
    return LockKind::None;
}

bool WaylandBackend::WindowManagerDecorates() { return decorations_ != nullptr; }

std::uint32_t WaylandBackend::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace wayland
