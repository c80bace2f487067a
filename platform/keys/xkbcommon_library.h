// libxkbcommon, loaded when it is first needed: on Wayland with the first
// keymap, on X11 with the first key whose character takes its table. A
// saver that nobody types at never maps it.
#pragma once

#include <xkbcommon/xkbcommon.h>

namespace keys {

struct XkbcommonLibrary {
    decltype(&::xkb_keysym_to_utf32) keysymToUtf32;
    decltype(&::xkb_context_new) contextNew;
    decltype(&::xkb_keymap_new_from_string) keymapNewFromString;
    decltype(&::xkb_keymap_unref) keymapUnref;
    decltype(&::xkb_keymap_key_get_syms_by_level) keymapKeyGetSymsByLevel;
    decltype(&::xkb_keymap_key_repeats) keymapKeyRepeats;
    decltype(&::xkb_state_new) stateNew;
    decltype(&::xkb_state_unref) stateUnref;
    decltype(&::xkb_state_key_get_layout) stateKeyGetLayout;
    decltype(&::xkb_state_key_get_one_sym) stateKeyGetOneSym;
    decltype(&::xkb_state_mod_name_is_active) stateModNameIsActive;
    decltype(&::xkb_state_update_mask) stateUpdateMask;
};

// The library, loaded on the first call; nullptr (said once on stderr) when
// it cannot be had: then no key of another script types its character, and
// on Wayland no key is read at all (a lock stays locked).
const XkbcommonLibrary* LoadXkbcommon();

}  // namespace keys
