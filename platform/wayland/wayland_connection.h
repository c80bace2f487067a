// What the Wayland backend and a lock's holder (platform/wayland_hold) share
// of a connection to the compositor: libwayland's messages kept for the
// program's own line, the registry's events, binding a global at the
// version both sides speak, and who the compositor is.
#pragma once

#include <cstdint>
#include <string>

struct wl_compositor;
struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zxdg_output_manager_v1;
struct zwlr_layer_shell_v1;
struct zwlr_input_inhibit_manager_v1;
struct ext_session_lock_manager_v1;

namespace wayland {

// libwayland says what went wrong on standard error itself; the program
// says it once, in its own line. KeepLibraryMessages routes them here (once
// the client library is loaded); the last one, without its newline.
void KeepLibraryMessages();
const char* LastLibraryMessage();

class RegistryEvents {
public:
    virtual void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) = 0;
    virtual void OnGlobalRemoved(std::uint32_t name) = 0;

protected:
    ~RegistryEvents() = default;
};
void ListenToRegistry(wl_registry* registry, RegistryEvents* events);

// The global at the lower of the version offered and the one wanted.
void* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
                 std::uint32_t wanted);
template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(BindGlobal(registry, name, interface, offered, wanted));
}

// The globals that the backend and a lock's holder both bind, kept where
// the owner keeps them (the references): the surfaces, the shared memory,
// the seat, the outputs' places in the layout, and the two ways to lock.
struct LockGlobals {
    wl_compositor*& compositor;
    wl_shm*& shm;
    wl_seat*& seat;
    zxdg_output_manager_v1*& outputManager;
    zwlr_layer_shell_v1*& layerShell;
    zwlr_input_inhibit_manager_v1*& inhibitManager;
    ext_session_lock_manager_v1*& lockManager;
    std::uint32_t compositorVersion;  // the highest the owner speaks

    enum class Bound { None, Seat, OutputManager, Other };
    // The global bound when it is one of these and the first of its kind;
    // the seat and the output manager are told, as the owner has more to
    // do with them.
    Bound Bind(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
};

// The compositor's process as its socket tells it, with the time it
// started, since process ids are used again: what makes two copies "on the
// same compositor". Empty when unknown.
std::string CompositorIdentity(wl_display* display);

}  // namespace wayland
