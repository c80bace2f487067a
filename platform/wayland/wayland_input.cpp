// The seat: the keyboard through xkbcommon, with the compositor's repeat
// rate, and the pointer. The keyboard and the pointer may come and go while
// the program runs (a virtual keyboard exists only while its program types):
// each one is taken when the seat offers it. Every key and button counts.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include "platform/constants.h"
#include "platform/keys/keysym_keys.h"
#include "platform/keys/xkbcommon_library.h"
#include "platform/wayland/wayland_backend.h"

namespace wayland {
namespace {

// Loaded with the first keymap; every call below is made only once a keymap
// (and so the library) is there.
const keys::XkbcommonLibrary& Xkb() { return *keys::LoadXkbcommon(); }

// The platform's button of an evdev one: left, right and middle as they
// are; every other button presses the middle one, which the dialogs leave
// alone, so that it still ends the saver.
int PlatformButtonOf(std::uint32_t button) {
    switch (button) {
    case BTN_LEFT: return 1;
    case BTN_RIGHT: return 3;
    default: return 2;
    }
}

}  // namespace

// What was kept of a keyboard or pointer that the seat took away.
void WaylandBackend::OnKeyboardGone() {
    keyboardFocus_ = nullptr;
    ForgetKeymap(keys_);
}

void WaylandBackend::OnPointerGone() {
    if (cursorSurface_ != nullptr) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_ != nullptr) wl_cursor_theme_destroy(cursorTheme_);
    cursorSurface_ = nullptr;
    cursorTheme_ = nullptr;
    pointerFocus_ = nullptr;
}

void WaylandBackend::OnKeymap(int fd, std::uint32_t size) { TakeKeymap(keys_, fd, size); }

void WaylandBackend::OnKeyboardEnter(wl_surface* surface) { keyboardFocus_ = SurfaceOf(surface); }

void WaylandBackend::OnKeyboardLeave(wl_surface* surface) {
    if (keyboardFocus_ != nullptr && keyboardFocus_->surface == surface) keyboardFocus_ = nullptr;
    // a key let go elsewhere is never heard of: the next press is a press
    keys_.repeating = false;
    keys_.keysDown.clear();
}

// Over the saver every key belongs to the window that the core made active
// (the prompt), as the grab brings them on X11.
platform::NativeWindow WaylandBackend::KeyTarget() const {
    const platform::NativeWindow focused = keyboardFocus_ != nullptr ? keyboardFocus_->window : 0;
    auto state = windows_.find(focused);
    auto active = windows_.find(active_);
    if (state != windows_.end() && state->second.spec.role != platform::WindowRole::Managed &&
        active != windows_.end() && active->second.spec.role != platform::WindowRole::Managed) {
        return active_;
    }
    return focused;
}

void WaylandBackend::OnKey(std::uint32_t key, bool down) {
    if (keys_.state == nullptr) return;
    const platform::KeyEvent event = ReadKey(keys_, key, down, Now());
    const platform::NativeWindow target = KeyTarget();
    Queue([target, event](platform::EventSink& sink) { sink.OnKey(target, event); });
}

// The compositor leaves repeating a held key to its clients.
void WaylandBackend::RepeatDue() {
    std::uint32_t key = 0;
    if (wayland::RepeatDue(keys_, Now(), &key)) OnKey(key, true);
}

void WaylandBackend::OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                 std::uint32_t group) {
    if (keys_.state != nullptr) Xkb().stateUpdateMask(keys_.state, depressed, latched, locked, 0, 0, group);
}

bool WaylandBackend::CapsLockOn() { return wayland::CapsLockOn(keys_); }

void WaylandBackend::OnRepeatInfo(int rate, int delay) {
    keys_.repeatRate = rate > 0 ? rate : 0;
    keys_.repeatDelay = delay > 0 ? delay : 0;
}

// Entering tells where the pointer is; only a movement after it is one.
void WaylandBackend::OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) {
    pointerFocus_ = SurfaceOf(surface);
    pointerSerial_ = serial;
    if (pointerFocus_ == nullptr) return;
    pointer_ = ScreenPointOf(*pointerFocus_, x, y);
    pointerKnown_ = true;
    // The saver shows no cursor (the dialogs over it take the arrow); an
    // ordinary window, the theme's arrow.
    const WindowState* state = Find(pointerFocus_->window);
    if (state != nullptr && state->spec.hideCursor) {
        wl_pointer_set_cursor(devices_.Pointer(), serial, nullptr, 0, 0);
    } else {
        ShowArrow(serial);
    }
}

// The cursor theme's arrow (libwayland-cursor has one of its own when no
// theme is installed), at the windows' scale: its image drawn for that
// scale where the theme has one, else at the size it has.
void WaylandBackend::ShowArrow(std::uint32_t serial) {
    // the cursor's surface has no viewport: the next whole scale
    const int windows = (Scale() + pixels::kScaleUnit - 1) / pixels::kScaleUnit;
    if (cursorTheme_ == nullptr) {
        cursorTheme_ = wl_cursor_theme_load(nullptr, 24 * windows, shm_);
        cursorScale_ = windows;
    }
    wl_cursor* arrow = cursorTheme_ != nullptr ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (arrow == nullptr || arrow->image_count == 0) return;
    wl_cursor_image* image = arrow->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr) return;
    int scale = std::clamp(static_cast<int>(image->width) / 24, 1, windows);
    if (image->width % static_cast<unsigned>(scale) != 0 || image->height % static_cast<unsigned>(scale) != 0) scale = 1;
    if (cursorSurface_ == nullptr) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<int32_t>(image->width),
                             static_cast<int32_t>(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(devices_.Pointer(), serial, cursorSurface_, static_cast<int32_t>(image->hotspot_x) / scale,
                          static_cast<int32_t>(image->hotspot_y) / scale);
}

// The theme again at the windows' new scale; the arrow shown now is drawn
// from it before the old theme, whose buffer it showed, goes.
void WaylandBackend::RescaleArrow() {
    if (cursorTheme_ == nullptr || cursorScale_ == (Scale() + pixels::kScaleUnit - 1) / pixels::kScaleUnit) return;
    wl_cursor_theme* old = cursorTheme_;
    cursorTheme_ = nullptr;
    const WindowState* state = pointerFocus_ != nullptr ? Find(pointerFocus_->window) : nullptr;
    if (state != nullptr && !state->spec.hideCursor && devices_.Pointer() != nullptr) ShowArrow(pointerSerial_);
    wl_cursor_theme_destroy(old);
}

void WaylandBackend::OnPointerLeave(wl_surface* surface) {
    if (pointerFocus_ != nullptr && pointerFocus_->surface == surface) pointerFocus_ = nullptr;
}

void WaylandBackend::OnPointerMotion(double x, double y) {
    if (pointerFocus_ == nullptr) return;
    pointer_ = ScreenPointOf(*pointerFocus_, x, y);
    const platform::NativeWindow window = pointerFocus_->window;
    const platform::Point at = pointer_;
    Queue([window, at](platform::EventSink& sink) { sink.OnMotion(window, at); });
}

void WaylandBackend::OnPointerButton(std::uint32_t serial, std::uint32_t button, bool down) {
    if (down && serial != 0) pressSerial_ = serial;
    const platform::NativeWindow window = pointerFocus_ != nullptr ? pointerFocus_->window : saver_;
    const platform::Point at = pointer_;
    const int platformButton = PlatformButtonOf(button);
    Queue([window, at, platformButton, down](platform::EventSink& sink) {
        sink.OnButton(window, platformButton, down, at);
    });
}

// A wheel turn is a press and release of the middle button, as on X11.
void WaylandBackend::OnPointerAxis() {
    OnPointerButton(0, BTN_MIDDLE, true);
    OnPointerButton(0, BTN_MIDDLE, false);
}

}  // namespace wayland
