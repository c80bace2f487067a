// The colony: a fixed table of zik slots, moved and drawn once per timer tick.
// A tick's whole effect on the screen is an ordered list of 48 x 48 copies:
// the erase tile over each zik's old square, then its sprite at the new one.
#include "colony/colony.h"

#include "colony/sprite_bank.h"
#include "password/lock_settings.h"
#include "platform/gdi.h"
#include "platform/user.h"

#include "saver_window/default_saver_proc.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "state/shared_strings.h"

namespace {

// Where an entering zik's "old square" lies: wholly outside the window.
constexpr std::int16_t OFF_SCREEN = -100;
// A zik's step count rises on every move for as long as it crawls, hours on
// end. It must neither run into the sign bit nor come back to 0, which marks
// an empty slot, and its lowest bit picks the leg pose: at STEP_COUNT_WRAP it
// goes back by STEP_COUNT_SETBACK, an even number far from the count, so the
// poses keep alternating and the count stays well above 0.
constexpr std::int16_t STEP_COUNT_WRAP = 16384;
constexpr std::int16_t STEP_COUNT_SETBACK = 16000;

std::int16_t To16(int value) { return static_cast<std::int16_t>(value); }

// Where the slots stood as a tick goes by, in lanes that the compiler can
// compare many at a time: the tick copies them in at its start and each slot
// back once it has been served, since only the slot being served moves. A
// lane takes part only while its slot is one of the colony's and not the one
// asking.
struct Places {
    static constexpr int kLanes = (MAX_ZIKS + 15) / 16 * 16;
    alignas(32) std::int16_t x[kLanes];
    alignas(32) std::int16_t y[kLanes];
    alignas(32) std::uint16_t counts[kLanes];  // 0xFFFF for a lane that takes part
};
Places places;

void TakePlaces() {
    for (int j = 0; j < Places::kLanes; ++j) {
        const bool slot = j < zikCount;
        places.x[j] = slot ? zikSlots[j].x : 0;
        places.y[j] = slot ? zikSlots[j].y : 0;
        places.counts[j] = slot ? 0xFFFF : 0;
    }
}

// Two 48 x 48 squares share at least one pixel when each 16-bit difference
// lies strictly between -48 and 48: one unsigned comparison each, in 16-bit
// lanes (a difference wraps as it does in the slots' own arithmetic).
// Empty slots count too, at the place they last held.
bool OverlapsAnother(int index) {
    const std::int16_t x = zikSlots[index].x;
    const std::int16_t y = zikSlots[index].y;
    constexpr std::uint16_t kSpan = 2 * SPRITE_SIZE - 1;
    const std::uint16_t own = places.counts[index];
    places.counts[index] = 0;
    std::uint16_t any = 0;
    for (int j = 0; j < Places::kLanes; ++j) {
        const auto dx = static_cast<std::uint16_t>(x - places.x[j] + (SPRITE_SIZE - 1));
        const auto dy = static_cast<std::uint16_t>(y - places.y[j] + (SPRITE_SIZE - 1));
        const std::uint16_t near = (dx < kSpan && dy < kSpan) ? 0xFFFF : 0;
        any |= static_cast<std::uint16_t>(near & places.counts[j]);
    }
    places.counts[index] = own;
    return any != 0;
}

void Enter(ZikSlot& slot) {
    slot.turnDelta = 0;
    slot.turnSteps = 15;
    slot.speed = To16((NextRandom() & 3) + 9);
    slot.heading = To16(NextRandom() % HEADING_COUNT);
    slot.stepCount = 1;
    PlaceAtEdge(slot, clientWidth, clientHeight);
}

void ChooseManoeuvre(ZikSlot& slot) {
    const int choice = NextRandom() % 5;
    if (choice <= 1) {
        slot.turnDelta = choice == 0 ? -1 : +1;
        slot.turnSteps = To16((NextRandom() & 15) + 2);
        slot.speed = To16((NextRandom() & 6) + 8);
    } else {
        slot.turnDelta = 0;
        slot.turnSteps = To16((NextRandom() & 7) + 3);
    }
}

void Manoeuvre(ZikSlot& slot) {
    if (slot.turnSteps > 0) {
        --slot.turnSteps;
        int heading = slot.heading + slot.turnDelta;
        if (heading > HEADING_COUNT - 1) heading -= HEADING_COUNT;
        if (heading < 0) heading += HEADING_COUNT;
        slot.heading = To16(heading);
    } else {
        ChooseManoeuvre(slot);
    }
}

// >> 10 of a negative int is an arithmetic shift: rounding toward minus infinity.
void Step(ZikSlot& slot) {
    slot.y = To16(slot.y - ((HeadingCos[slot.heading] * slot.speed) >> 10));
    slot.x = To16(slot.x - ((HeadingSin[slot.heading] * slot.speed) >> 10));
    slot.stepCount = To16(slot.stepCount + 1);
    if (slot.stepCount == STEP_COUNT_WRAP) slot.stepCount = To16(slot.stepCount - STEP_COUNT_SETBACK);
}

// The far bounds are 16-bit sums, like every other position.
bool HasLeft(const ZikSlot& slot) {
    return slot.y <= -SPRITE_SIZE || slot.y >= To16(clientHeight + SPRITE_SIZE) ||
           slot.x <= -SPRITE_SIZE || slot.x >= To16(clientWidth + SPRITE_SIZE);
}

void Draw(ZikSlot& slot, std::int16_t oldX, std::int16_t oldY, HDC context) {
    const bool poseA = (slot.stepCount & 1) != 0;
    SelectObject(spriteBank.spriteDC, poseA ? spriteBank.spritesA[slot.heading]
                                            : spriteBank.spritesB[slot.heading]);
    BitBlt(context, oldX, oldY, SPRITE_SIZE, SPRITE_SIZE, spriteBank.eraseDC, 0, 0, SRCCOPY);
    if (slot.stepCount == 0) return;
    if (HasLeft(slot)) {
        slot.stepCount = 0;
        return;
    }
    BitBlt(context, slot.x, slot.y, SPRITE_SIZE, SPRITE_SIZE, spriteBank.spriteDC, 0, 0, SRCCOPY);
}

// Entry if empty, else move; then the drawing unless a straight run is blocked.
void ServeSlot(int index, HDC context) {
    ZikSlot& slot = zikSlots[index];
    if (slot.stepCount == 0) {
        Enter(slot);
        if (OverlapsAnother(index)) slot.stepCount = 0;  // abandoned; retried next tick
        Draw(slot, OFF_SCREEN, OFF_SCREEN, context);
        return;
    }
    Manoeuvre(slot);
    const std::int16_t oldX = slot.x;
    const std::int16_t oldY = slot.y;
    Step(slot);
    if (OverlapsAnother(index)) {
        slot.x = oldX;
        slot.y = oldY;
        if (slot.turnDelta == 0) {
            slot.stepCount = To16(slot.stepCount - 1);
            return;
        }
    }
    Draw(slot, oldX, oldY, context);
}

void StartColony(HWND window) {
    SeedRandom(static_cast<std::uint16_t>(LOWORD(GetTickCount()) >> 6));
    if (BuildSpriteBank(window)) {
        LoadSharedStrings();
        LoadSettings();
        RememberLockSettings();
        if (zikCount > MAX_ZIKS) zikCount = MAX_ZIKS;
        for (int i = 0; i < zikCount; ++i) zikSlots[i].stepCount = 0;
        tickTimer = SetTimer(window, TICK_TIMER_ID, TICK_INTERVAL_MS, nullptr);
        if (tickTimer != 0) return;
    }
    MessageBox(window, "Initialization failed.", "Error", MB_OK);
    DestroyWindow(window);  // its WM_DESTROY releases what the bank holds
}

void StopColony(HWND window) {
    ReleaseSpriteBank();
    if (tickTimer != 0) {
        KillTimer(window, TICK_TIMER_ID);
        tickTimer = 0;
    }
}

void RecordClientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    clientWidth = client.right;
    clientHeight = client.bottom;
}

void PaintBackground(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

void SeedRandom(std::uint16_t seed) { randomState = seed; }

std::uint16_t NextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<std::uint16_t>((randomState >> 16) & 0x7FFF);
}

void PlaceAtEdge(ZikSlot& slot, std::int16_t width, std::int16_t height) {
    if (width < 2 || height < 2) return;
    const int halfW = width / 2;
    const int halfH = height / 2;
    const int r = NextRandom();
    const int h = slot.heading;
    int x;
    int y;
    if (h <= 4) {            // bottom edge, right half
        x = halfW + r % halfW - SPRITE_SIZE;
        y = height;
    } else if (h <= 8) {     // right edge, lower half
        x = width;
        y = halfH + r % halfH - SPRITE_SIZE;
    } else if (h <= 13) {    // right edge, upper half
        x = width;
        y = r % halfH + SPRITE_SIZE;
    } else if (h <= 17) {    // top edge, right half
        x = halfW + r % halfW - SPRITE_SIZE;
        y = -40;
    } else if (h <= 22) {    // top edge, left half
        x = r % halfW + SPRITE_SIZE;
        y = -40;
    } else if (h <= 26) {    // left edge, upper half
        x = -40;
        y = r % halfH + SPRITE_SIZE;
    } else if (h <= 31) {    // left edge, lower half
        x = -40;
        y = halfH + r % halfH - SPRITE_SIZE;
    } else {                 // bottom edge, left half
        x = r % halfW + SPRITE_SIZE;
        y = height;
    }
    slot.x = To16(x);
    slot.y = To16(y);
}

void ColonyTick(HWND window) {
    HDC context = GetDC(window);
    TakePlaces();
    for (int i = 0; i < zikCount; ++i) {
        ServeSlot(i, context);
        places.x[i] = zikSlots[i].x;
        places.y[i] = zikSlots[i].y;
    }
    ReleaseDC(window, context);
}

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        StartColony(window);
        break;
    case WM_SIZE:
        RecordClientSize(window);
        break;
    case WM_ERASEBKGND:
        PaintBackground(window, HDC::FromWord(wParam));
        return 0;
    case WM_TIMER:
        ColonyTick(window);  // whatever timer sent it
        break;
    case WM_DESTROY:
        StopColony(window);
        break;
    default:
        break;
    }
    return DefaultSaverProc(window, message, wParam, lParam);
}
