// Timers on the virtual clock.
#include "user_fixture.h"

namespace {

using Timers = UserTest;

// The timer messages that are there to take now, without waiting.
std::vector<WPARAM> DueTimers() {
    // Taking with PM_REMOVE empties the queue of timer messages, so a second call at the same
    // clock time shows whether more than one was waiting.
    std::vector<WPARAM> ids;
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(msg.wParam);
    return ids;
}

TEST_F(Timers, FireAfterEachIntervalAndCoalesceWhenLate) {
    HWND w = Popup();
    EXPECT_EQ(SetTimer(w, 200, 80, nullptr), 200);
    // One millisecond short of the interval of 80, so nothing may be due yet; the next advance of
    // 1 reaches it exactly.
    headless::AdvanceClock(79);
    EXPECT_TRUE(DueTimers().empty());
    headless::AdvanceClock(1);
    EXPECT_EQ(DueTimers(), std::vector<WPARAM>{200});
    EXPECT_TRUE(DueTimers().empty());
    headless::AdvanceClock(800);
    EXPECT_EQ(DueTimers(), std::vector<WPARAM>{200}) << "ten intervals late still make one message";
    // The late message was taken at 880, and one full interval later, at 960, the next is due.
    headless::AdvanceClock(80);
    EXPECT_EQ(DueTimers(), std::vector<WPARAM>{200});
}

TEST_F(Timers, DispatchReachesTheWindowWithItsId) {
    HWND w = Popup();
    SetTimer(w, 5, 10, nullptr);
    headless::AdvanceClock(10);
    // Pump dispatches the message to RecordingProc, which is how it comes to be found through Of.
    Pump();
    ASSERT_EQ(Of(WM_TIMER).size(), 1u);
    EXPECT_EQ(Of(WM_TIMER)[0].window, w);
    EXPECT_EQ(Of(WM_TIMER)[0].wParam, 5);
}

TEST_F(Timers, SettingAgainReplacesAndKillStops) {
    HWND w = Popup();
    SetTimer(w, 1, 50, nullptr);
    headless::AdvanceClock(40);
    // Set again at 40, the timer is due at 40 + 100 = 140. At 100 nothing has come, though the
    // first setting would have been due at 50.
    EXPECT_EQ(SetTimer(w, 1, 100, nullptr), 1);
    headless::AdvanceClock(60);
    EXPECT_TRUE(DueTimers().empty()) << "the new interval counts from the new setting";
    headless::AdvanceClock(40);
    EXPECT_EQ(DueTimers(), std::vector<WPARAM>{1});
    EXPECT_EQ(headless::Counts().timers, 1);

    // The timer falls due again here, but its message is not taken before the kill.
    headless::AdvanceClock(100);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_TRUE(DueTimers().empty()) << "a killed timer's due message goes with it";
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_EQ(headless::Counts().timers, 0);
}

TEST_F(Timers, FailWhenAskedToAndDieWithTheirWindow) {
    HWND w = Popup();
    // The failure is armed for one call: the next SetTimer returns 0 and the same call after it
    // succeeds.
    headless::FailOperation(headless::Operation::SetTimer);
    EXPECT_EQ(SetTimer(w, 200, 80, nullptr), 0);
    EXPECT_EQ(headless::Counts().timers, 0);
    EXPECT_EQ(SetTimer(w, 200, 80, nullptr), 200);
    EXPECT_EQ(SetTimer(HWND::FromWord(999), 1, 80, nullptr), 0);
    DestroyWindow(w);
    EXPECT_EQ(headless::Counts().timers, 0);
}

TEST_F(Timers, TickCountIsTheVirtualClock) {
    EXPECT_EQ(GetTickCount(), 0u);
    headless::AdvanceClock(1234);
    EXPECT_EQ(GetTickCount(), 1234u);
    // Reset also runs in SetUp, which is why the first reading of the test is 0.
    headless::Reset(ProgramModule());
    EXPECT_EQ(GetTickCount(), 0u);
}

}  // namespace

// A tick asks the display nothing: the messages' pt is where the input so
// far left the cursor (on X11 a pointer query is a round trip, and an
// embedded saver would wake twice a tick); GetCursorPos still asks.
TEST(TimerCursor, TimerAndPaintMessagesCarryTheCursorSeenWithoutAskingForIt) {
    HINSTANCE instance = headless::Reset(ProgramModule());
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "TimerCursorWindow";
    ASSERT_TRUE(RegisterClass(&windowClass));
    HWND w = CreateWindowEx(0, "TimerCursorWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                            nullptr, instance, 0);
    ASSERT_TRUE(w);
    SetCursorPos(40, 30);
    SetTimer(w, 7, 80, nullptr);
    const int before = headless::CursorQueries();
    MSG msg;
    for (int tick = 0; tick < 25; ++tick) {
        headless::AdvanceClock(80);
        InvalidateRect(w, nullptr, false);
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_EQ(msg.pt.x, 40);
            EXPECT_EQ(msg.pt.y, 30);
            DispatchMessage(&msg);
        }
    }
    PostMessage(w, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.pt.x, 40);
    EXPECT_EQ(headless::CursorQueries(), before) << "no message asked where the cursor is";
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 40);
    EXPECT_EQ(headless::CursorQueries(), before + 1);
}
