/*
 * Fills a table of libxkbcommon functions by name at run time and hands out one shared pointer to
 * it, or nullptr when loading did not succeed.
 */
#include "platform/keys/xkbcommon_library.h"

#include "platform/dynamic/dynamic_library.h"

namespace keys {
namespace {

// Each field of the table needs its Find here; one without it would stay null. Complete comes last
// because its result covers the lookups before it.
bool Load(XkbcommonLibrary& table) {
    dynamic::Library so("libxkbcommon.so.0");
    so.Find("xkb_keysym_to_utf32", &table.keysymToUtf32);
    so.Find("xkb_context_new", &table.contextNew);
    so.Find("xkb_keymap_new_from_string", &table.keymapNewFromString);
    so.Find("xkb_keymap_unref", &table.keymapUnref);
    so.Find("xkb_keymap_key_get_syms_by_level", &table.keymapKeyGetSymsByLevel);
    so.Find("xkb_keymap_key_repeats", &table.keymapKeyRepeats);
    so.Find("xkb_state_new", &table.stateNew);
    so.Find("xkb_state_unref", &table.stateUnref);
    so.Find("xkb_state_key_get_layout", &table.stateKeyGetLayout);
    so.Find("xkb_state_key_get_one_sym", &table.stateKeyGetOneSym);
    so.Find("xkb_state_mod_name_is_active", &table.stateModNameIsActive);
    so.Find("xkb_state_update_mask", &table.stateUpdateMask);
    return so.Complete("keys of other scripts type nothing");
}

}  // namespace

const XkbcommonLibrary* LoadXkbcommon() {
    static XkbcommonLibrary table{};
    // Runs once, on the first call, after table is zeroed. A failure is remembered too, so later
    // calls return nullptr without trying again.
    static const bool loaded = Load(table);
    return loaded ? &table : nullptr;
}

}  // namespace keys
