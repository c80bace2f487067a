// The saver fixture for the colony's tests, and small helpers to make and
// read monochrome bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "colony/colony.h"
#include "colony/sprite_bank.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "saver_fixture.h"
#include "saver_window/default_saver_proc.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

// Rows from the top, one value per pixel (0 or 1).
using Pixels = std::vector<std::vector<int>>;

// Rows are padded to whole 16-bit words: width 40 gives 55 / 16 = 3 words, which is 6 bytes, and
// width 48 gives 6 too.
inline int BytesPerRow(int width) { return (width + 15) / 16 * 2; }

// Needs at least one row, since the width is read from the first, and rows of equal length. The
// leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1 of its row.
inline HBITMAP MakeBitmap(const Pixels& pixels) {
    const int height = static_cast<int>(pixels.size());
    const int width = static_cast<int>(pixels[0].size());
    const int rowBytes = BytesPerRow(width);
    std::vector<BYTE> bits(static_cast<std::size_t>(rowBytes * height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[y][x]) bits[y * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(width, height, 1, 1, bits.data());
}

inline Pixels Filled(int width, int height, int value) {
    return Pixels(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width), value));
}

inline BITMAP Describe(HBITMAP bitmap) {
    BITMAP description;
    GetObject(bitmap, sizeof description, &description);
    return description;
}

// The device-form bytes, padding included.
inline std::vector<BYTE> RawBits(HBITMAP bitmap) {
    const BITMAP d = Describe(bitmap);
    std::vector<BYTE> bits(static_cast<std::size_t>(d.bmWidthBytes * d.bmHeight));
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    return bits;
}

// The reverse of MakeBitmap: x = 9 reads byte 1 and shifts it right by 6. Size and row length come
// from the bitmap itself, so a transform's result is read by its own geometry.
inline Pixels ReadPixels(HBITMAP bitmap) {
    const BITMAP d = Describe(bitmap);
    const std::vector<BYTE> bits = RawBits(bitmap);
    Pixels pixels = Filled(d.bmWidth, d.bmHeight, 0);
    for (int y = 0; y < d.bmHeight; ++y) {
        for (int x = 0; x < d.bmWidth; ++x) {
            pixels[y][x] = (bits[y * d.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return pixels;
}

// A plain sum serves as the count because each value is 0 or 1.
inline int CountOnes(const Pixels& pixels) {
    int count = 0;
    for (const auto& row : pixels) {
        for (int value : row) count += value;
    }
    return count;
}

class ColonyFixture : public SaverTest {
protected:
    // To be called before the window is made, because the count is read at its creation.
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
    // the test.
    void ConfigureZikCount(const char* count) {
        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Ziks", "Number of ziks", count,
                                              "control.ini"));
    }

    // The saver window, as the entry routine makes it: as large as the screen.
    static HWND CreateColonyWindow() {
        // The null previous instance matters: CreateSaverWindow refuses when there is another.
        CreateSaverWindow(hInstance, HINSTANCE());
        return saverWindow;
    }

    // Dispatches whatever is queued (the window's first paint and the like).
    static void DispatchPending() {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            // WM_QUIT is addressed to no window, so it ends the loop instead of being dispatched.
            if (msg.message == WM_QUIT) return;
            DispatchMessage(&msg);
        }
    }
};
