// The colony's module-wide state, declared in colony_state.h.
#include "colony/colony_state.h"

#include <algorithm>
#include <iterator>

namespace {

// Rounded to the nearest integer: entry 3 is 30 degrees, 1024 x 0.5 = 512. Five headings are
// enough because heading 5 takes its cosine from the sine of heading 4, 658, and so on.
constexpr std::int16_t STORED_SIN[] = {0, 178, 350, 512, 658};
constexpr std::int16_t STORED_COS[] = {1024, 1008, 962, 887, 784};

}  // namespace

// Static storage starts zeroed, so every slot begins with stepCount 0, which means empty.
ZikSlot zikSlots[MAX_ZIKS];
std::int16_t clientWidth;
std::int16_t clientHeight;
UINT tickTimer;
std::uint32_t randomState = 1;

SpriteBank spriteBank;

std::int16_t HeadingSin[HEADING_COUNT] = {STORED_SIN[0], STORED_SIN[1], STORED_SIN[2], STORED_SIN[3],
                                          STORED_SIN[4]};
std::int16_t HeadingCos[HEADING_COUNT] = {STORED_COS[0], STORED_COS[1], STORED_COS[2], STORED_COS[3],
                                          STORED_COS[4]};

void ResetColonyState() {
    std::fill(std::begin(zikSlots), std::end(zikSlots), ZikSlot{});
    clientWidth = 0;
    clientHeight = 0;
    tickTimer = 0;
    randomState = 1;
    spriteBank = SpriteBank{};
    // Clears entries 5 to 35 as well; the copies below refill only 0 to 4.
    std::fill(std::begin(HeadingSin), std::end(HeadingSin), std::int16_t{0});
    std::fill(std::begin(HeadingCos), std::end(HeadingCos), std::int16_t{0});
    std::copy(std::begin(STORED_SIN), std::end(STORED_SIN), HeadingSin);
    std::copy(std::begin(STORED_COS), std::end(STORED_COS), HeadingCos);
}
