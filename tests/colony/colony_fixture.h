// A fresh headless platform and a fresh colony for every test, and small
// helpers to make and read monochrome bitmaps.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "colony/colony.h"
#include "colony/sprite_bank.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/exports.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "shell/default_saver_proc.h"
#include "shell/saver_main.h"
#include "shell/saver_state.h"

// Rows from the top, one value per pixel (0 or 1).
using Pixels = std::vector<std::vector<int>>;

inline int BytesPerRow(int width) { return (width + 15) / 16 * 2; }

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

inline int CountOnes(const Pixels& pixels) {
    int count = 0;
    for (const auto& row : pixels) {
        for (int value : row) count += value;
    }
    return count;
}

// Puts the colony, the bank and the heading tables back to their state at
// program start; the handles of an earlier test belong to a platform that
// Reset has thrown away, so they are forgotten, not deleted.
inline void ResetColonyModule() {
    for (ZikSlot& slot : zikSlots) slot = ZikSlot{};
    clientWidth = 0;
    clientHeight = 0;
    tickTimer = 0;
    randomState = 1;
    zikCount = 0;
    spriteBank = SpriteBank{};
    const std::int16_t storedSin[] = {0, 178, 350, 512, 658};
    const std::int16_t storedCos[] = {1024, 1008, 962, 887, 784};
    for (int k = 0; k < HEADING_COUNT; ++k) {
        HeadingSin[k] = k < 5 ? storedSin[k] : 0;
        HeadingCos[k] = k < 5 ? storedCos[k] : 0;
    }
    cursorBaselineSet = 0;
    cursorBaseline = POINT{};
    unlockInProgress = 0;
    saverWindow = HWND();
}

class ColonyFixture : public ::testing::Test {
protected:
    void SetUp() override { StartPlatform(640, 480); }

    void TearDown() override {
        headless::ClearFailures();
        std::error_code ignored;
        if (!configDir_.empty()) std::filesystem::remove_all(configDir_, ignored);
    }

    void StartPlatform(int width, int height) {
        hInstance = headless::Reset(width, height);
        ResetColonyModule();
        LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
        if (configDir_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "colony_tests.XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            configDir_ = pattern;
        }
        headless::SetConfigDir(configDir_);
    }

    void ConfigureZikCount(const char* count) {
        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Ziks", "Number of ziks", count,
                                              "control.ini"));
    }

    // The saver window with the colony's window procedure, as the shell makes it.
    HWND CreateColonyWindow(int width = 640, int height = 480) {
        WNDCLASS saverClass;
        saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
        saverClass.lpfnWndProc = SCREENSAVERPROC;
        saverClass.hInstance = hInstance;
        saverClass.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        saverClass.lpszClassName = "WindowsScreenSaverClass";
        RegisterClass(&saverClass);
        HWND window = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "",
                                     WS_POPUP | WS_VISIBLE, 0, 0, width, height, HWND(), HMENU(),
                                     hInstance, 0);
        saverWindow = window;
        return window;
    }

    // Dispatches whatever is queued (the window's first paint and the like).
    static void DispatchPending() {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            DispatchMessage(&msg);
        }
    }

    std::string configDir_;
};
