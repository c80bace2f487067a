// Builds the 72 sprites from the two source images. Only headings 1 to 4 are
// truly rotated; every other heading is an exact bit permutation of one made
// before it, and the heading tables are filled by the matching identities in
// the same loops.
#include "colony/sprite_bank.h"

#include "colony/bitmap_transforms.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "state/saver_state.h"

namespace {

using Transform = TransformResult (*)(HBITMAP source, HBITMAP* result);

// Pose A, then pose B, of heading k from heading from.
bool DerivePair(int k, int from, Transform transform) {
    return transform(spriteBank.spritesA[from], &spriteBank.spritesA[k]) == XFORM_OK &&
           transform(spriteBank.spritesB[from], &spriteBank.spritesB[k]) == XFORM_OK;
}

// Headings 0 to 9: the only ones that read the loaded sources.
bool MakeFirstQuarter(HBITMAP sourceA, HBITMAP sourceB) {
    if (InvertBitmap(sourceA, &spriteBank.spritesA[0]) != XFORM_OK) return false;
    if (InvertBitmap(sourceB, &spriteBank.spritesB[0]) != XFORM_OK) return false;
    for (int k = 1; k <= 4; ++k) {
        // the rotation's output already has sprite polarity
        if (RotateBitmap(sourceA, 10 * k, &spriteBank.spritesA[k]) != XFORM_OK) return false;
        if (RotateBitmap(sourceB, 10 * k, &spriteBank.spritesB[k]) != XFORM_OK) return false;
    }
    for (int k = 5; k <= 9; ++k) {
        HeadingSin[k] = HeadingCos[9 - k];
        HeadingCos[k] = HeadingSin[9 - k];
        if (!DerivePair(k, 9 - k, TransposeBitmap)) return false;
    }
    return true;
}

// Headings 10 to 35, from the first quarter. Each loop reads only headings
// that an earlier one made.
bool MakeOtherQuarters() {
    for (int k = 27; k <= 35; ++k) {
        HeadingSin[k] = static_cast<std::int16_t>(-HeadingSin[36 - k]);
        HeadingCos[k] = HeadingCos[36 - k];
        if (!DerivePair(k, 36 - k, MirrorBitmap)) return false;
    }
    for (int k = 10; k <= 18; ++k) {
        HeadingSin[k] = HeadingSin[18 - k];
        HeadingCos[k] = static_cast<std::int16_t>(-HeadingCos[18 - k]);
        if (!DerivePair(k, 18 - k, FlipBitmapRows)) return false;
    }
    for (int k = 19; k <= 26; ++k) {
        HeadingSin[k] = HeadingSin[54 - k];
        HeadingCos[k] = static_cast<std::int16_t>(-HeadingCos[54 - k]);
        if (!DerivePair(k, 54 - k, FlipBitmapRows)) return false;
    }
    return true;
}

// Without the memory there is simply no tile; construction goes on.
void MakeEraseTile() {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SPRITE_SIZE * SPRITE_SIZE / 8);
    if (!memory) return;
    if (void* bits = GlobalLock(memory)) {
        spriteBank.eraseTile = CreateBitmap(SPRITE_SIZE, SPRITE_SIZE, 1, 1, bits);
        GlobalUnlock(memory);
    }
    GlobalFree(memory);
}

void MakeContexts(HWND window) {
    HDC screen = GetDC(window);
    spriteBank.spriteDC = CreateCompatibleDC(screen);
    spriteBank.eraseDC = CreateCompatibleDC(screen);
    ReleaseDC(window, screen);
    spriteBank.savedEraseBitmap = HBITMAP(SelectObject(spriteBank.eraseDC, spriteBank.eraseTile));
    spriteBank.savedSpriteBitmap =
        HBITMAP(SelectObject(spriteBank.spriteDC, spriteBank.spritesA[0]));
}

// Clearing each handle once it is gone makes a second release harmless.
void DeleteBitmap(HBITMAP& bitmap) {
    if (!bitmap) return;
    DeleteObject(bitmap);
    bitmap = nullptr;
}

void DeleteContext(HDC& dc) {
    if (!dc) return;
    DeleteDC(dc);
    dc = nullptr;
}

}  // namespace

BOOL BuildSpriteBank(HWND window) {
    // both loads come before either is checked
    HBITMAP sourceA = LoadBitmap(hInstance, IDB_ZIKS);
    HBITMAP sourceB = LoadBitmap(hInstance, IDB_ZIKS2);
    const bool firstQuarterMade = sourceA && sourceB && MakeFirstQuarter(sourceA, sourceB);
    if (sourceA) DeleteObject(sourceA);
    if (sourceB) DeleteObject(sourceB);
    if (!firstQuarterMade || !MakeOtherQuarters()) return false;

    MakeEraseTile();
    MakeContexts(window);
    return true;
}

void ReleaseSpriteBank() {
    if (spriteBank.eraseDC && spriteBank.savedEraseBitmap) {
        SelectObject(spriteBank.eraseDC, spriteBank.savedEraseBitmap);
    }
    DeleteBitmap(spriteBank.eraseTile);
    DeleteContext(spriteBank.eraseDC);
    if (spriteBank.spriteDC && spriteBank.savedSpriteBitmap) {
        SelectObject(spriteBank.spriteDC, spriteBank.savedSpriteBitmap);
    }
    DeleteContext(spriteBank.spriteDC);
    for (int k = 0; k < HEADING_COUNT; ++k) {
        DeleteBitmap(spriteBank.spritesA[k]);
        DeleteBitmap(spriteBank.spritesB[k]);
    }
    // the saved bitmaps belong to the contexts, which are gone
    spriteBank.savedEraseBitmap = nullptr;
    spriteBank.savedSpriteBitmap = nullptr;
}
