// The seat: the keyboard's keymap, keys, modifiers and repeat rate, and the
// pointer in the layout's coordinates, passed to the module as they come.
// Nothing here reads a key; the pointer's image is the module's
// (held_cursor.cpp).
#include <linux/input-event-codes.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include "platform/wayland_hold/held_session.h"

namespace wayland_hold {
namespace {

HeldSession& Of(void* data) { return *static_cast<HeldSession*>(data); }

void Capabilities(void* data, wl_seat*, std::uint32_t capabilities) { Of(data).OnSeatCapabilities(capabilities); }
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{Capabilities, SeatName};

void Keymap(void* data, wl_keyboard*, std::uint32_t format, int32_t fd, std::uint32_t size) {
    Of(data).OnKeymap(format, fd, size);
}
void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    Of(data).OnKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
               std::uint32_t locked, std::uint32_t group) {
    Of(data).OnModifiers(depressed, latched, locked, group);
}
void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) { Of(data).OnRepeat(rate, delay); }
const wl_keyboard_listener kKeyboardListener{Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    Of(data).OnPointerAt(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y), true);
}
void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Of(data).OnPointerAt(0, nullptr, wl_fixed_to_double(x), wl_fixed_to_double(y), false);
}
void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    Of(data).OnPointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
// a wheel turn is a press and release of the middle button, as on X11
void PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
    Of(data).OnPointerButton(BTN_MIDDLE, true);
    Of(data).OnPointerButton(BTN_MIDDLE, false);
}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, int32_t) {}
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

Record Of(ToModule kind) {
    Record record;
    record.kind = static_cast<std::uint8_t>(kind);
    return record;
}

}  // namespace

void HeldSession::WatchSeat() { wl_seat_add_listener(seat_, &kSeatListener, this); }

void HeldSession::OnSeatCapabilities(std::uint32_t capabilities) {
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!keyboard && keyboard_ != nullptr) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
    }
    if (pointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!pointer && pointer_ != nullptr) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        pointerOutput_ = nullptr;
    }
}

// Kept for every module to come; the module maps it itself.
void HeldSession::OnKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    if (keymap_ >= 0) close(keymap_);
    keymap_ = fd;
    keymapSize_ = size;
    Record record = Of(ToModule::Keymap);
    record.value[0] = size;
    Tell(record, keymap_);
}

void HeldSession::OnKey(std::uint32_t key, bool down) {
    Record record = Of(ToModule::Key);
    record.flags = down ? 1 : 0;
    record.value[0] = key;
    Tell(record);
}

void HeldSession::OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                              std::uint32_t group) {
    modifiers_ = Of(ToModule::Modifiers);
    modifiers_.value[0] = depressed;
    modifiers_.value[1] = latched;
    modifiers_.value[2] = locked;
    modifiers_.value[3] = group;
    Tell(modifiers_);
}

void HeldSession::OnRepeat(int rate, int delay) {
    repeat_ = Of(ToModule::Repeat);
    repeat_.value[0] = static_cast<std::uint32_t>(rate > 0 ? rate : 0);
    repeat_.value[1] = static_cast<std::uint32_t>(delay > 0 ? delay : 0);
    Tell(repeat_);
}

void HeldSession::OnPointerAt(std::uint32_t serial, wl_surface* surface, double x, double y, bool entered) {
    if (entered) {
        pointerOutput_ = OutputOf(surface);
        CursorEntered(serial);
    }
    if (pointerOutput_ == nullptr) return;
    Record record = Of(ToModule::Motion);
    record.flags = entered ? 1 : 0;  // an entry tells where it is; it is no movement
    record.value[0] = static_cast<std::uint32_t>(pointerOutput_->x + static_cast<int>(x));
    record.value[1] = static_cast<std::uint32_t>(pointerOutput_->y + static_cast<int>(y));
    Tell(record);
}

void HeldSession::OnPointerButton(std::uint32_t button, bool down) {
    Record record = Of(ToModule::Button);
    record.flags = down ? 1 : 0;
    record.value[0] = button;
    Tell(record);
}

}  // namespace wayland_hold
