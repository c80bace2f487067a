// The colony: up to 30 ziks crawling over the saver window, one tick every 80 ms.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int MAX_ZIKS = 30;
constexpr UINT TICK_TIMER_ID = 200;
constexpr UINT TICK_INTERVAL_MS = 80;

struct ZikSlot {
    std::int16_t heading;
    std::int16_t speed;
    std::int16_t x;
    std::int16_t y;
    std::int16_t stepCount;  // 0: the slot is empty
    std::int16_t turnSteps;
    std::int16_t turnDelta;
};

extern ZikSlot zikSlots[MAX_ZIKS];
extern std::int16_t clientWidth;
extern std::int16_t clientHeight;
extern UINT tickTimer;
extern std::uint32_t randomState;

// The saver window's procedure: starts the colony on WM_CREATE, ticks it on
// every WM_TIMER, stops it on WM_DESTROY; every message but WM_ERASEBKGND
// then goes on to DefaultSaverProc.
LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ColonyTick(HWND window);
// Puts an entering zik on the edge behind its heading; draws one number, or
// none (and changes nothing) when the area is under 2 pixels either way.
void PlaceAtEdge(ZikSlot& slot, std::int16_t width, std::int16_t height);
// The colony's own generator; nothing else draws from it.
void SeedRandom(std::uint16_t seed);
std::uint16_t NextRandom();  // 0 to 32767
