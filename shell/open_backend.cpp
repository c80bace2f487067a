#include "shell/open_backend.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"
#include "shell/startup_notes.h"

namespace {

// A variable set to the empty string counts as unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

OpenedBackend OpenX11() {
    OpenedBackend opened;
    auto backend = std::make_unique<x11::X11Backend>();
    if (!backend->Open(nullptr)) return opened;
    // Never deleted: the platform's own objects may still call on it while
    // the process ends, and once closed it answers them harmlessly.
    opened.x11 = backend.release();
    opened.backend = opened.x11;
    return opened;
}

// Silent on failure, because OpenBackend may still go on to X11; WaylandOrSay adds the message
// where there is no fallback.
std::unique_ptr<wayland::WaylandBackend> TryWayland() {
    auto backend = std::make_unique<wayland::WaylandBackend>();
    if (!backend->Open(nullptr)) return nullptr;
    return backend;
}

OpenedBackend UseWayland(std::unique_ptr<wayland::WaylandBackend> backend) {
    OpenedBackend opened;
    opened.wayland = backend.release();
    opened.backend = opened.wayland;
    return opened;
}

OpenedBackend OpenWayland() {
    auto backend = TryWayland();
    return backend != nullptr ? UseWayland(std::move(backend)) : OpenedBackend{};
}

}  // namespace

void OpenedBackend::Close() {
    if (x11 != nullptr) x11->Close();
    if (wayland != nullptr) wayland->Close();
}

bool SaverRunsOnX11() {
    const char* chosen = std::getenv("SCURRIMPS_BACKEND");
    const std::string_view choice = chosen != nullptr ? chosen : "";
    // An unknown choice gives false here, matching OpenBackend, which then opens nothing.
    return choice == "x11" || (choice.empty() && !Set("WAYLAND_DISPLAY"));
}

OpenedBackend OpenBackend(bool saver, bool embedded) {
    const char* chosen = std::getenv("SCURRIMPS_BACKEND");
    const std::string_view choice = chosen != nullptr ? chosen : "";
    if (!choice.empty() && choice != "x11" && choice != "wayland") {
        std::fprintf(stderr, "scurrimps: SCURRIMPS_BACKEND must be x11 or wayland, not \"%s\"\n", chosen);
        return {};
    }
    bool x11Tried = false;
    bool waylandTried = false;
    OpenedBackend opened;
    if (choice == "x11" || embedded) {
        x11Tried = true;
        opened = OpenX11();
    } else if (choice == "wayland" || Set("WAYLAND_DISPLAY")) {
        waylandTried = true;
        opened = OpenWayland();
        // a saver never falls back to X11: a lock there would hold the X clients only
        if (opened.backend == nullptr && !saver && choice.empty()) {
            x11Tried = true;
            opened = OpenX11();
        }
    } else {
        x11Tried = true;
        opened = OpenX11();
    }
    if (opened.backend == nullptr) std::fprintf(stderr, "%s\n", NoDisplayNote(x11Tried, waylandTried).c_str());
    return opened;
}
