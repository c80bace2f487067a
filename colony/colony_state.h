// The colony's module-wide state and constants: the zik slots and the window
// size they move in, the tick timer, the colony's random source, and the
// sprite bank with the heading tables. Defined in colony_state.cpp.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "settings/settings_state.h"

constexpr UINT TICK_TIMER_ID = 200;
constexpr UINT TICK_INTERVAL_MS = 80;

constexpr int SPRITE_SIZE = 48;
constexpr int HEADING_COUNT = 36;
constexpr int TRIG_SCALE = 1024;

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

struct SpriteBank {
    HBITMAP spritesA[HEADING_COUNT];  // pose A ("ziks"), sprite k faces heading k
    HBITMAP spritesB[HEADING_COUNT];  // pose B ("ziks2")
    HBITMAP eraseTile;                // 48 x 48, all bits 0
    HDC spriteDC;                     // holds the sprite to be copied next
    HDC eraseDC;                      // holds eraseTile for its whole life
    HBITMAP savedSpriteBitmap;        // what spriteDC held when it was created
    HBITMAP savedEraseBitmap;         // what eraseDC held when it was created
};

extern SpriteBank spriteBank;

// 1024 x sine and cosine of heading k (10k degrees counter-clockwise from up).
// Only the first five entries are stored; BuildSpriteBank derives the rest.
extern std::int16_t HeadingSin[HEADING_COUNT];
extern std::int16_t HeadingCos[HEADING_COUNT];

// Puts every value above back to its value at program start. The handles it
// forgets are not deleted: it is for a platform that was started afresh.
void ResetColonyState();
