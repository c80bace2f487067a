// The colony: up to 30 ziks crawling over the saver window, one tick every 80 ms.
#pragma once

#include <cstdint>

#include "colony/colony_state.h"
#include "platform/types.h"

// The saver window's procedure, exported by the module: it starts the colony
// on WM_CREATE, ticks it on every WM_TIMER and stops it on WM_DESTROY; every
// message but WM_ERASEBKGND then goes on to DefaultSaverProc.
LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ColonyTick(HWND window);
// Puts an entering zik on the edge behind its heading; draws one number, or
// none (and changes nothing) when the area is under 2 pixels either way.
void PlaceAtEdge(ZikSlot& slot, std::int16_t width, std::int16_t height);
// The colony's own generator; nothing else draws from it.
void SeedRandom(std::uint16_t seed);
std::uint16_t NextRandom();  // 0 to 32767
