// The sprite bank: the zik in 36 headings and two leg poses, the erase tile,
// the two memory contexts the tick copies from, and the heading tables.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int SPRITE_SIZE = 48;
constexpr int HEADING_COUNT = 36;
constexpr int TRIG_SCALE = 1024;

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

// Stops at the first failing step and leaves what it made in the bank.
BOOL BuildSpriteBank(HWND window);
// Releases whatever the bank holds, also after a partial build.
void ReleaseSpriteBank();
