#include "platform/wayland/wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include "platform/constants.h"
#include "platform/keys/keysym_keys.h"
#include "platform/keys/xkbcommon_library.h"

namespace wayland {
namespace {

const keys::XkbcommonLibrary& Xkb() { return *keys::LoadXkbcommon(); }

}  // namespace

bool TakeKeymap(KeyboardState& keyboard, int fd, std::uint32_t size) {
    if (fd < 0) return false;
    void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (text == MAP_FAILED) return false;
    // without libxkbcommon no key can be read: a lock stays locked
    if (keys::LoadXkbcommon() == nullptr) {
        munmap(text, size);
        return false;
    }
    if (keyboard.context == nullptr) keyboard.context = Xkb().contextNew(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = keyboard.context == nullptr
                             ? nullptr
                             : Xkb().keymapNewFromString(keyboard.context, static_cast<const char*>(text),
                                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) return false;
    if (keyboard.state != nullptr) Xkb().stateUnref(keyboard.state);
    if (keyboard.keymap != nullptr) Xkb().keymapUnref(keyboard.keymap);
    keyboard.keymap = keymap;
    keyboard.state = Xkb().stateNew(keyboard.keymap);
    return true;
}

void ForgetKeymap(KeyboardState& keyboard) {
    keyboard.repeating = false;
    keyboard.keysDown.clear();
    if (keyboard.state != nullptr) Xkb().stateUnref(keyboard.state);
    if (keyboard.keymap != nullptr) Xkb().keymapUnref(keyboard.keymap);
    keyboard.state = nullptr;
    keyboard.keymap = nullptr;
}

platform::KeyEvent ReadKey(KeyboardState& keyboard, std::uint32_t key, bool down, std::uint32_t now) {
    const xkb_keycode_t code = key + 8;
    const xkb_layout_index_t layout = Xkb().stateKeyGetLayout(keyboard.state, code);
    const auto level = [&](xkb_level_index_t index) -> unsigned long {
        const xkb_keysym_t* syms = nullptr;
        const int count = Xkb().keymapKeyGetSymsByLevel(keyboard.keymap, code, layout, index, &syms);
        return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
    };
    const unsigned long effective = Xkb().stateKeyGetOneSym(keyboard.state, code);
    platform::KeyEvent event;
    event.virtualKey = keys::MessageVirtualKeyOf(level(0), level(1), effective);
    event.down = down;
    // The state is the one before this event; a modifier counts from its own press on.
    const auto active = [&keyboard](const char* name) {
        return Xkb().stateModNameIsActive(keyboard.state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    event.shift = event.virtualKey == VK_SHIFT ? down : active(XKB_MOD_NAME_SHIFT);
    event.control = event.virtualKey == VK_CONTROL ? down : active(XKB_MOD_NAME_CTRL);
    event.alt = event.virtualKey == VK_MENU ? down : active(XKB_MOD_NAME_ALT);
    event.ansiChar = keys::Windows1252Of(effective, event.control);
    event.character = keys::CharacterOf(effective, event.control);
    event.autoRepeat = down && keyboard.keysDown[key];
    keyboard.keysDown[key] = down;
    // the delay from the press; the repeats themselves go on at the rate
    if (down && !event.autoRepeat && keyboard.repeatRate > 0 && Xkb().keymapKeyRepeats(keyboard.keymap, code)) {
        keyboard.repeating = true;
        keyboard.repeatKey = key;
        keyboard.repeatAt = now + static_cast<std::uint32_t>(keyboard.repeatDelay);
    } else if (!down && keyboard.repeating && keyboard.repeatKey == key) {
        keyboard.repeating = false;
    }
    return event;
}

bool RepeatDue(KeyboardState& keyboard, std::uint32_t now, std::uint32_t* key) {
    if (!keyboard.repeating || static_cast<std::int32_t>(now - keyboard.repeatAt) < 0) return false;
    *key = keyboard.repeatKey;
    keyboard.repeatAt = now + static_cast<std::uint32_t>(std::max(1, 1000 / std::max(1, keyboard.repeatRate)));
    return true;
}

bool CapsLockOn(const KeyboardState& keyboard) {
    return keyboard.state != nullptr &&
           Xkb().stateModNameIsActive(keyboard.state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

}  // namespace wayland
