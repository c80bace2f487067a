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

Record Of(ToModule kind) {
    Record record;
    record.kind = static_cast<std::uint8_t>(kind);
    return record;
}

}  // namespace

// Kept for every module to come; the module maps it itself.
void HeldSession::OnKeymap(int fd, std::uint32_t size) {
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

void HeldSession::OnRepeatInfo(int rate, int delay) {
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

void HeldSession::OnPointerButton(std::uint32_t, std::uint32_t button, bool down) {
    Record record = Of(ToModule::Button);
    record.flags = down ? 1 : 0;
    record.value[0] = button;
    Tell(record);
}

// a wheel turn is a press and release of the middle button, as on X11
void HeldSession::OnPointerAxis() {
    OnPointerButton(0, BTN_MIDDLE, true);
    OnPointerButton(0, BTN_MIDDLE, false);
}

}  // namespace wayland_hold
