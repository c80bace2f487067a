// A window class that records every message it gets, over a fresh headless
// platform.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/user.h"

struct Seen {
    HWND window;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class UserTest : public ::testing::Test {
protected:
    static constexpr const char* kClass = "Recorder";
    static constexpr const char* kDoubleClickClass = "DoubleClicker";

    void SetUp() override;
    void TearDown() override;

    // A top-level popup at (x, y), size w x h, visible unless told otherwise.
    HWND Popup(int x = 0, int y = 0, int w = 200, int h = 100, DWORD style = WS_VISIBLE, HWND owner = nullptr,
               const char* className = kClass);
    HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_VISIBLE);

    // Dispatches everything there is, input included, without waiting.
    void Pump();
    std::vector<UINT> MessagesTo(HWND window) const;
    std::vector<Seen> Of(UINT message) const;

    HINSTANCE instance;
    static std::vector<Seen> seen;
    // Answers a message instead of DefWindowProc when it returns a value.
    static std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;
    static LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
