/*
 * Turns the environment and the command-line mode into one open display connection. OpenBackend
 * picks the platform; OpenX11 and WaylandOrSay report a failure on stderr and return a struct of
 * null pointers. On success the backend pointer and one of the two typed pointers name the same
 * object. SaverRunsOnX11 repeats the choice without connecting, so a change to one has to be made
 * in the other.
 */
#include "shell/open_backend.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

namespace {

// A variable set to the empty string counts as unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

OpenedBackend OpenX11() {
    OpenedBackend opened;
    auto backend = std::make_unique<x11::X11Backend>();
    if (!backend->Open(nullptr)) {
        // XDisplayName(nullptr) gives the name that an open with nullptr would try, taken from
        // DISPLAY, so the message names the display that failed.
        const char* name = XDisplayName(nullptr);
        if (name == nullptr || name[0] == '\0') {
            std::fprintf(stderr, "scurrimps: cannot open display: DISPLAY is not set\n");
        } else {
            std::fprintf(stderr, "scurrimps: cannot open display \"%s\"\n", name);
        }
        return opened;
    }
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

OpenedBackend WaylandOrSay() {
    auto backend = TryWayland();
    if (backend == nullptr) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "scurrimps: cannot connect to the Wayland compositor \"%s\"\n",
                     name != nullptr && name[0] != '\0' ? name : "wayland-0");
        return {};
    }
    return UseWayland(std::move(backend));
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
    // Embedded mode wins over SCURRIMPS_BACKEND=wayland, and over an unknown value too.
    if (choice == "x11" || embedded) return OpenX11();
    if (choice == "wayland") return WaylandOrSay();
    if (!choice.empty()) {
        std::fprintf(stderr, "scurrimps: SCURRIMPS_BACKEND must be x11 or wayland, not \"%s\"\n", chosen);
        return {};
    }
    if (Set("WAYLAND_DISPLAY")) {
        if (saver) return WaylandOrSay();
        if (auto backend = TryWayland()) return UseWayland(std::move(backend));
    }
    return OpenX11();
}
