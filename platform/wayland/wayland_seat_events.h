// The seat's events, heard once for the Wayland backend and for a lock's
// holder (platform/wayland_hold): the keyboard and the pointer taken when
// the seat offers them and let go when it no longer does (a virtual
// keyboard exists only while its program types), and what each sends,
// passed to one SeatEvents.
#pragma once

#include <cstdint>

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace wayland {

class SeatEvents {
public:
    // A keymap in the one format there is (xkb v1; any other is closed
    // unread): the descriptor is the listener's.
    virtual void OnKeymap(int fd, std::uint32_t size) = 0;
    virtual void OnKeyboardEnter(wl_surface*) {}
    virtual void OnKeyboardLeave(wl_surface*) {}
    virtual void OnKey(std::uint32_t key, bool down) = 0;
    virtual void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                             std::uint32_t group) = 0;
    virtual void OnRepeatInfo(int rate, int delay) = 0;
    virtual void OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) = 0;
    virtual void OnPointerLeave(wl_surface*) {}
    virtual void OnPointerMotion(double x, double y) = 0;
    virtual void OnPointerButton(std::uint32_t serial, std::uint32_t button, bool down) = 0;
    virtual void OnPointerAxis() = 0;
    // The seat took the device away: what was kept of it goes too (the
    // proxy itself is released already).
    virtual void OnKeyboardGone() {}
    virtual void OnPointerGone() {}

protected:
    ~SeatEvents() = default;
};

// The seat's devices as it offers them, their events to one listener.
class SeatDevices {
public:
    // From now on every change of the seat's capabilities is followed.
    void Watch(wl_seat* seat, SeatEvents* events);
    void OnCapabilities(std::uint32_t capabilities);
    // Both let go, as the seat taking them away would, and what was kept
    // of them (the Gone calls) in any case.
    void Release();

    wl_keyboard* Keyboard() const { return keyboard_; }
    wl_pointer* Pointer() const { return pointer_; }

private:
    void ReleaseKeyboard();
    void ReleasePointer();

    wl_seat* seat_ = nullptr;
    SeatEvents* events_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
};

}  // namespace wayland
