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

}  // namespace
