// Several monitors: the primary one is the platform's screen, the saver
// window covers all of them, and follows when they change.
#include "user_fixture.h"

namespace {

// A 640 x 480 primary monitor with a second one to its left.
const platform::ScreenLayout kTwoMonitors{
    {640, 480}, {-800, 0, 640, 600}, {{0, 0, 640, 480}, {-800, 0, 0, 600}}};

class Monitors : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        headless::SetScreenLayout(kTwoMonitors);
        Pump();
    }

    HWND Saver() {
        return CreateWindowEx(WS_EX_TOPMOST, kClass, "", WS_POPUP | WS_VISIBLE, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                              nullptr, instance, 0);
    }

    LPARAM LastSize(HWND window) const {
        LPARAM size = 0;
        for (const Seen& s : Of(WM_SIZE))
            if (s.window == window) size = s.lParam;
        return size;
    }
};

void ExpectRect(const RECT& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST_F(Monitors, ThePrimaryIsTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    ExpectRect(desktop, 0, 0, 640, 480);
}

TEST_F(Monitors, TheSaverCoversEveryMonitor) {
    HWND saver = Saver();
    ASSERT_TRUE(saver);
    RECT bounds, client;
    GetWindowRect(saver, &bounds);
    GetClientRect(saver, &client);
    ExpectRect(bounds, -800, 0, 640, 600);
    ExpectRect(client, 0, 0, 1440, 600);
    EXPECT_EQ(LastSize(saver), MAKELPARAM(1440, 600));
    // An ordinary window asking for the same rectangle stays where it asked.
    HWND popup = Popup(0, 0, 640, 480);
    GetWindowRect(popup, &bounds);
    ExpectRect(bounds, 0, 0, 640, 480);
}

TEST_F(Monitors, TheSaverFollowsAChange) {
    HWND saver = Saver();
    ASSERT_TRUE(saver);
    headless::SetScreenLayout({{1024, 768}, {0, 0, 1024, 768}, {{0, 0, 1024, 768}}});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    Pump();
    RECT bounds;
    GetWindowRect(saver, &bounds);
    ExpectRect(bounds, 0, 0, 1024, 768);
    EXPECT_EQ(LastSize(saver), MAKELPARAM(1024, 768));
}

TEST_F(Monitors, TheCursorReachesTheOtherMonitor) {
    SetCursorPos(-700, 590);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, -700);
    EXPECT_EQ(p.y, 590);
    SetCursorPos(-900, 700);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, -800);
    EXPECT_EQ(p.y, 599);
}


// --- changes while the saver runs ------------------------------------------------

platform::ScreenLayout OneMonitor(int width, int height) {
    return {{width, height}, {0, 0, width, height}, {{0, 0, width, height}}};
}

class ScreenChanges : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        headless::SetScreenLayout(OneMonitor(1920, 1080));
        Pump();
        saver = CreateWindowEx(WS_EX_TOPMOST, kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr,
                               nullptr, instance, 0);
        ASSERT_TRUE(saver);
    }

    // Every queued event delivered: one that becomes no message ends a Pump.
    void Settle() {
        do {
            Pump();
        } while (headless::InputPending());
    }

    void Change(const platform::ScreenLayout& layout) {
        headless::SetScreenLayout(layout);
        Settle();
    }

    // A window above the saver, centred on the primary monitor as the prompt is.
    HWND CentredAbove() {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        return Popup((width - kWidth) / 2, (height - kHeight) / 2, kWidth, kHeight, WS_VISIBLE, saver);
    }

    int MovesTo(HWND window) const {
        int count = 0;
        for (const Seen& s : Of(WM_MOUSEMOVE)) count += s.window == window;
        return count;
    }

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 120;
    HWND saver;
};

void ExpectCentredOn(HWND window, const RECT& monitor) {
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, monitor.left + (monitor.right - monitor.left - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, monitor.top + (monitor.bottom - monitor.top - (r.bottom - r.top)) / 2);
}

void ExpectWhollyOn(HWND window, const RECT& monitor) {
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_GE(r.left, monitor.left);
    EXPECT_GE(r.top, monitor.top);
    EXPECT_LE(r.right, monitor.right);
    EXPECT_LE(r.bottom, monitor.bottom);
}

// The prompt stays centred on the primary monitor through every change; a
// window elsewhere above the saver keeps its place against the middle, and
// stays wholly on the primary.
TEST_F(ScreenChanges, WindowsAboveTheSaverMoveWithThePrimary) {
    HWND centred = CentredAbove();
    HWND nearCorner = Popup(1500, 900, kWidth, kHeight, WS_VISIBLE, saver);
    struct Step {
        const char* what;
        platform::ScreenLayout layout;
        RECT primary;
    };
    const Step steps[] = {
        {"1920x1080 to 800x600", OneMonitor(800, 600), {0, 0, 800, 600}},
        {"then 640x480", OneMonitor(640, 480), {0, 0, 640, 480}},
        {"then split, the primary on the right",
         {{320, 480}, {-320, 0, 320, 480}, {{0, 0, 320, 480}, {-320, 0, 0, 480}}},
         {0, 0, 320, 480}},
        {"then 1920x1080 again", OneMonitor(1920, 1080), {0, 0, 1920, 1080}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Change(step.layout);
        ExpectCentredOn(centred, step.primary);
        ExpectWhollyOn(nearCorner, step.primary);
    }
    // back on the large screen, both are where the middle puts them
    RECT r;
    GetWindowRect(nearCorner, &r);
    EXPECT_GT(r.left, (1920 - kWidth) / 2);
    EXPECT_GT(r.top, (1080 - kHeight) / 2);
}

// A primary monitor smaller than the window holds its top-left corner.
TEST_F(ScreenChanges, WindowLargerThanThePrimaryShowsItsTopLeft) {
    HWND centred = CentredAbove();
    Change(OneMonitor(200, 100));
    RECT r;
    GetWindowRect(centred, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}

// A prompt opened after the screen changed size and before its monitors
// arrive ends up centred on the primary monitor that arrives.
TEST_F(ScreenChanges, WindowOpenedDuringAChangeIsPlacedForTheMonitorsAfterIt) {
    Change(OneMonitor(800, 600));
    HWND prompt = CentredAbove();
    ExpectCentredOn(prompt, {0, 0, 800, 600});
    Change({{400, 600}, {-400, 0, 400, 600}, {{0, 0, 400, 600}, {-400, 0, 0, 600}}});
    ExpectCentredOn(prompt, {0, 0, 400, 600});
}

// Ordinary windows are the window manager's or the user's to place.
TEST_F(ScreenChanges, OnlyWindowsAboveTheSaverMove) {
    DestroyWindow(saver);
    Pump();
    HWND ordinary = Popup(1500, 900, kWidth, kHeight);
    Change(OneMonitor(800, 600));
    RECT r;
    GetWindowRect(ordinary, &r);
    EXPECT_EQ(r.left, 1500);
    EXPECT_EQ(r.top, 900);
}

// When the screen shrinks from under the pointer, the server pulls it inside:
// that is no movement of the user's, however often it happens; the user's
// next movement is one.
TEST_F(ScreenChanges, PointerPulledInsideAShrunkScreenIsNoMovement) {
    headless::QueueMotion(1500, 900);
    Settle();
    const int before = MovesTo(saver);
    ASSERT_GT(before, 0);
    Change(OneMonitor(800, 600));
    Change(OneMonitor(640, 480));
    EXPECT_EQ(MovesTo(saver), before);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 639);
    EXPECT_EQ(cursor.y, 479);
    headless::QueueMotion(630, 470);
    Settle();
    EXPECT_EQ(MovesTo(saver), before + 1);
}

// A movement that ends elsewhere than where the server pulls the pointer is
// the user's own, and a change that leaves the pointer where it is makes
// none of the user's movements vanish.
TEST_F(ScreenChanges, OtherMovementsAfterAChangeStillCount) {
    headless::QueueMotion(1500, 900);
    Settle();
    const int before = MovesTo(saver);
    headless::SetScreenLayout(OneMonitor(800, 600));
    headless::QueueMotion(400, 300);  // the user moved meanwhile
    Settle();
    EXPECT_EQ(MovesTo(saver), before + 1);
    headless::QueueMotion(500, 400);
    Settle();
    Change(OneMonitor(1024, 768));  // grows: the pointer stays
    headless::QueueMotion(501, 400);
    Settle();
    EXPECT_EQ(MovesTo(saver), before + 3);
}

}  // namespace
