// Keysyms to the platform's virtual keys and Windows-1252 characters. Pure
// functions of the keysyms, so that they can be checked without a display.
#pragma once

namespace x11 {

// The virtual key of a key whose keysyms are base (no modifier), shifted (Shift
// held) and effective (the event's modifiers applied, Num Lock included);
// 0 when the key has none.
int VirtualKeyOf(unsigned long base, unsigned long shifted, unsigned long effective);

// The Windows-1252 character that typing effective gives, 0 when it has none.
// With Control held, letters give the control codes 1 to 26.
unsigned char Windows1252Of(unsigned long effective, bool control);

}  // namespace x11
