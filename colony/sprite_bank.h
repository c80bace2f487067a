// The sprite bank: the zik in 36 headings and two leg poses, the erase tile,
// the two memory contexts the tick copies from, and the heading tables.
#pragma once

#include "colony/colony_state.h"
#include "platform/types.h"

// Stops at the first failing step and leaves what it made in the bank.
BOOL BuildSpriteBank(HWND window);
// Releases whatever the bank holds, also after a partial build.
void ReleaseSpriteBank();
