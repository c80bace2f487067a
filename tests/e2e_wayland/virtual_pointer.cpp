// A pointer for headless sway, which has none: a virtual pointer through the
// wlroots protocol for it, driven by steps on the command line, each sent
// at once as one pointer frame.
//
//   virtual_pointer STEP...
//     at X Y          to (X, Y) of the layout's first 640 x 480 (the test outputs')
//     by DX DY        moved by that much
//     press N         button N (1 left, 2 middle, 3 right) pressed
//     release N       and let go
//     wheel           the wheel turned one notch
//     wait MS         a pause; the pointer exists only while this runs, and
//                     a client must first take it from the seat
//
//   virtual_pointer offers INTERFACE
//     ends with 0 when the compositor offers that global, else 1: what a
//     case asks of the compositor before it expects what the global brings
//
// The protocol's requests are described here by hand, in their order on the
// wire: only the ones used, which come first.
#include <linux/input-event-codes.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

extern const wl_interface kVirtualPointer;

const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_message kManagerRequests[] = {{"create_virtual_pointer", "?on", kCreateTypes}};
const wl_interface kManager = {"zwlr_virtual_pointer_manager_v1", 1, 1, kManagerRequests, 0, nullptr};

const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},
    {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},
    {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},
};
constexpr std::uint32_t kMotion = 0, kMotionAbsolute = 1, kButton = 2, kAxis = 3, kFrame = 4;
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 5, kPointerRequests, 0, nullptr};

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
    const char* wanted = nullptr;  // offers INTERFACE
    bool offered = false;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (globals->wanted != nullptr) {
        globals->offered = globals->offered || std::strcmp(interface, globals->wanted) == 0;
        return;
    }
    if (std::strcmp(interface, "wl_seat") == 0 && globals->seat == nullptr)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, kManager.name) == 0)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{Global, GlobalRemove};

std::uint32_t Millis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

std::uint32_t EvdevButton(int n) { return n == 1 ? BTN_LEFT : n == 3 ? BTN_RIGHT : BTN_MIDDLE; }

int Usage() {
    std::fprintf(stderr, "usage: virtual_pointer (at X Y | by DX DY | press N | release N | wheel | wait MS)...\n"
                         "       virtual_pointer offers INTERFACE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "virtual_pointer: no compositor\n");
        return 1;
    }
    Globals globals;
    if (argc == 3 && std::strcmp(argv[1], "offers") == 0) globals.wanted = argv[2];
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.wanted != nullptr) {
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return globals.offered ? 0 : 1;
    }
    if (globals.manager == nullptr) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    auto* pointer = reinterpret_cast<wl_proxy*>(
        wl_proxy_marshal_constructor(globals.manager, 0, &kVirtualPointer, globals.seat, nullptr));
    // A mouse that has stood there all along: sway 1.10 gives a new pointer
    // to the surface under the cursor only once it moves, and a motion of
    // nothing does that without moving it (sway 1.7 and labwc give it at once).
    wl_proxy_marshal(pointer, kMotion, Millis(), wl_fixed_from_int(0), wl_fixed_from_int(0));
    wl_proxy_marshal(pointer, kFrame);
    wl_display_roundtrip(display);
    const auto number = [&](int at) { return at < argc ? std::atoi(argv[at]) : 0; };
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "at" && i + 2 < argc) {
            wl_proxy_marshal(pointer, kMotionAbsolute, Millis(), static_cast<std::uint32_t>(number(i + 1)),
                             static_cast<std::uint32_t>(number(i + 2)), 640u, 480u);
            i += 2;
        } else if (step == "by" && i + 2 < argc) {
            wl_proxy_marshal(pointer, kMotion, Millis(), wl_fixed_from_int(number(i + 1)),
                             wl_fixed_from_int(number(i + 2)));
            i += 2;
        } else if ((step == "press" || step == "release") && i + 1 < argc) {
            wl_proxy_marshal(pointer, kButton, Millis(), EvdevButton(number(i + 1)),
                             step == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            i += 1;
        } else if (step == "wheel") {
            wl_proxy_marshal(pointer, kAxis, Millis(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
        } else if (step == "wait" && i + 1 < argc) {
            wl_display_flush(display);
            usleep(static_cast<useconds_t>(number(i + 1)) * 1000);
            i += 1;
            continue;
        } else {
            return Usage();
        }
        wl_proxy_marshal(pointer, kFrame);
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "virtual_pointer: the compositor refused a step\n");
            return 1;
        }
    }
    wl_proxy_destroy(pointer);
    wl_proxy_destroy(globals.manager);
    if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
