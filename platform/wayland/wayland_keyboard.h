// A Wayland keyboard as its client reads it: the keymap and state that
// xkbcommon keeps, which keys are down, and the repeat of a held key, which
// Wayland leaves to its clients. The backend reads the seat's keys with it,
// and a lock's module the raw keys its holder passes on.
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/backend.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace wayland {

struct KeyboardState {
    xkb_context* context = nullptr;  // made with the first keymap, kept
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    int repeatRate = 25;    // per second; 0: no repeat
    int repeatDelay = 600;  // ms
    std::uint32_t repeatKey = 0;
    std::uint32_t repeatAt = 0;
    bool repeating = false;
    std::map<std::uint32_t, bool> keysDown;
};

// The keymap in the file fd (size bytes, as the compositor sends it, or a
// lock's holder passes it on) put in place with a fresh state; false, the
// old one kept, when it cannot be read. fd is closed either way.
bool TakeKeymap(KeyboardState& keyboard, int fd, std::uint32_t size);
// The keymap and its state let go, no key down and none repeating.
void ForgetKeymap(KeyboardState& keyboard);
// The platform's event of an evdev key pressed or let go at now; the repeat
// starts or stops with it. The keyboard has a state.
platform::KeyEvent ReadKey(KeyboardState& keyboard, std::uint32_t key, bool down, std::uint32_t now);
// The key whose repeat is due at now, its next repeat set; false when none is.
bool RepeatDue(KeyboardState& keyboard, std::uint32_t now, std::uint32_t* key);
// Caps Lock is on.
bool CapsLockOn(const KeyboardState& keyboard);

}  // namespace wayland
