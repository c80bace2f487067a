#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ext-session-lock-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "platform/wayland/wayland_connection.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wayland {
namespace {

char lastLibraryMessage[256];

void KeepLibraryMessage(const char* format, va_list arguments) {
    std::vsnprintf(lastLibraryMessage, sizeof lastLibraryMessage, format, arguments);
    const std::size_t length = std::strlen(lastLibraryMessage);
    if (length > 0 && lastLibraryMessage[length - 1] == '\n') lastLibraryMessage[length - 1] = '\0';
}

RegistryEvents& Of(void* data) { return *static_cast<RegistryEvents*>(data); }

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    Of(data).OnGlobal(registry, name, interface, version);
}
void GlobalRemove(void* data, wl_registry*, std::uint32_t name) { Of(data).OnGlobalRemoved(name); }
const wl_registry_listener kRegistryListener{Global, GlobalRemove};

}  // namespace

void KeepLibraryMessages() { wl_log_set_handler_client(KeepLibraryMessage); }

const char* LastLibraryMessage() { return lastLibraryMessage; }

void ListenToRegistry(wl_registry* registry, RegistryEvents* events) {
    wl_registry_add_listener(registry, &kRegistryListener, events);
}

void* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
                 std::uint32_t wanted) {
    return wl_registry_bind(registry, name, interface, std::min(offered, wanted));
}

LockGlobals::Bound LockGlobals::Bind(wl_registry* registry, std::uint32_t name, const char* interface,
                                     std::uint32_t version) {
    const std::string_view which = interface;
    const auto take = [&](auto*& slot, const wl_interface& kind, std::uint32_t wanted) {
        if (which != kind.name || slot != nullptr) return false;
        slot = wayland::Bind<std::remove_reference_t<decltype(*slot)>>(registry, name, &kind, version, wanted);
        return true;
    };
    if (take(seat, wl_seat_interface, 5)) return Bound::Seat;
    if (take(outputManager, zxdg_output_manager_v1_interface, 2)) return Bound::OutputManager;
    if (take(compositor, wl_compositor_interface, compositorVersion) || take(shm, wl_shm_interface, 1) ||
        take(layerShell, zwlr_layer_shell_v1_interface, 1) ||
        take(inhibitManager, zwlr_input_inhibit_manager_v1_interface, 1) ||
        take(lockManager, ext_session_lock_manager_v1_interface, 1)) {
        return Bound::Other;
    }
    return Bound::None;
}

std::string CompositorIdentity(wl_display* display) {
    if (display == nullptr) return "";
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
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

}  // namespace wayland
