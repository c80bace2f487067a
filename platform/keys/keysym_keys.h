// Keysyms to the platform's virtual keys and Windows-1252 characters, and X
// buttons to the platform's. X11 and xkbcommon share the keysyms' values, so
// both display backends use this one table. Pure functions, so that they can
// be checked without a display.
#pragma once

namespace keys {

// The virtual key of a key whose keysyms are base (no modifier), shifted (Shift
// held) and effective (the event's modifiers applied, Num Lock included);
// 0 when the key has none.
int VirtualKeyOf(unsigned long base, unsigned long shifted, unsigned long effective);

// Keys with no virtual key of their own (the letters of other scripts, AltGr,
// media keys, keys without a symbol) still press a key: they all carry this
// one, as keyboards do for keys they have no name for.
constexpr int VK_UNNAMED = 0xFF;

// The virtual key that a key's messages carry: VirtualKeyOf's, or
// VK_UNNAMED for a key that has none, so that every key counts.
int MessageVirtualKeyOf(unsigned long base, unsigned long shifted, unsigned long effective);

// The Windows-1252 character that typing effective gives, 0 when it has none.
// With Control held, letters give the control codes 1 to 26.
unsigned char Windows1252Of(unsigned long effective, bool control);

// The character, in any script, that typing effective gives: 0 for keys
// that type none, for control characters, and with Control held.
char32_t CharacterOf(unsigned long effective, bool control);

// The platform's mouse button (1 left, 2 middle, 3 right) of an X button.
// The wheel (4 to 7) and the extra buttons (8 and up) press the middle
// button, the one that the dialogs and their controls leave alone, so a
// wheel turn ends the saver and does nothing in a dialog.
int PlatformButtonOf(unsigned int xButton);

}  // namespace keys
