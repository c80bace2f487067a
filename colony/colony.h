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

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ColonyTick(HWND window);
void PlaceAtEdge(ZikSlot& slot, std::int16_t width, std::int16_t height);
void SeedRandom(std::uint16_t seed);
std::uint16_t NextRandom();
