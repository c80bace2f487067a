#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include "platform/wayland/wayland_seat_events.h"

namespace wayland {
namespace {

SeatEvents& EventsOf(void* data) { return *static_cast<SeatEvents*>(data); }
SeatDevices& DevicesOf(void* data) { return *static_cast<SeatDevices*>(data); }

void Capabilities(void* data, wl_seat*, std::uint32_t capabilities) { DevicesOf(data).OnCapabilities(capabilities); }
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{Capabilities, SeatName};

void Keymap(void* data, wl_keyboard*, std::uint32_t format, int32_t fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    EventsOf(data).OnKeymap(fd, size);
}
void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    EventsOf(data).OnKeyboardEnter(surface);
}
void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    EventsOf(data).OnKeyboardLeave(surface);
}
void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    EventsOf(data).OnKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
               std::uint32_t locked, std::uint32_t group) {
    EventsOf(data).OnModifiers(depressed, latched, locked, group);
}
void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) { EventsOf(data).OnRepeatInfo(rate, delay); }
const wl_keyboard_listener kKeyboardListener{Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    EventsOf(data).OnPointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    EventsOf(data).OnPointerLeave(surface);
}
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    EventsOf(data).OnPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
                   std::uint32_t state) {
    EventsOf(data).OnPointerButton(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { EventsOf(data).OnPointerAxis(); }
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, int32_t) {}
// Newer libwayland adds events to the listener; the seat is bound at a
// version that never sends them, but the listener must still name them.
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
void PointerAxisRelativeDirection(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
#endif
const wl_pointer_listener kPointerListener{PointerEnter,        PointerLeave,       PointerMotion,
                                          PointerButton,       PointerAxis,        PointerFrame,
                                          PointerAxisSource,   PointerAxisStop,    PointerAxisDiscrete,
                                          PointerAxisValue120,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
                                          PointerAxisRelativeDirection,
#endif
};

}  // namespace

void SeatDevices::Watch(wl_seat* seat, SeatEvents* events) {
    seat_ = seat;
    events_ = events;
    wl_seat_add_listener(seat_, &kSeatListener, this);
}

void SeatDevices::OnCapabilities(std::uint32_t capabilities) {
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, events_);
    } else if (!keyboard && keyboard_ != nullptr) {
        ReleaseKeyboard();
    }
    if (pointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, events_);
    } else if (!pointer && pointer_ != nullptr) {
        ReleasePointer();
    }
}

void SeatDevices::Release() {
    ReleaseKeyboard();
    ReleasePointer();
    // what was kept of them goes even when the devices were gone already
    if (events_ != nullptr) {
        events_->OnKeyboardGone();
        events_->OnPointerGone();
    }
}

void SeatDevices::ReleaseKeyboard() {
    if (keyboard_ == nullptr) return;
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    events_->OnKeyboardGone();
}

void SeatDevices::ReleasePointer() {
    if (pointer_ == nullptr) return;
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    events_->OnPointerGone();
}

}  // namespace wayland
