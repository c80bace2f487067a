// Windows whose native window another program destroyed: the saver window
// lives on in a new one when the host keeps it; every other window, and a
// saver window that is not kept, is destroyed as if it were closed.
#include "platform/core/user/user_internal.h"
#include "platform/host.h"
#include "user_fixture.h"

namespace {

// Lose reports a window's native window as gone, and the Pump after it lets the loss take effect.
// The keeper given to HostKeepSaverWindowWhen decides whether the saver lives on.
class LostWindow : public UserTest {
protected:
    void TearDown() override {
        // The keeper is not held by the fixture, so it is taken out here; otherwise this test's
        // choice could outlast it.
        HostKeepSaverWindowWhen(nullptr);
        UserTest::TearDown();
    }
    HWND Saver() {
        return CreateWindowEx(WS_EX_TOPMOST, kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, instance, 0);
    }
    static void Lose(HWND window) { platform::CoreEventSink().OnWindowLost(platform::NativeOf(window)); }
    static BOOL Keep() { return true; }
    static BOOL DoNotKeep() { return false; }
};

TEST_F(LostWindow, AKeptSaverWindowGetsANewNativeWindowAndLivesOn) {
    HostKeepSaverWindowWhen(Keep);
    HWND saver = Saver();
    Pump();
    const platform::NativeWindow old = platform::NativeOf(saver);
    seen.clear();
    Lose(saver);
    Pump();
    ASSERT_TRUE(IsWindow(saver));
    EXPECT_NE(platform::NativeOf(saver), 0u);
    // Checking for a nonzero value first matters, since 0 would also differ from the old one.
    EXPECT_NE(platform::NativeOf(saver), old);
    EXPECT_TRUE(IsWindowVisible(saver));
    EXPECT_TRUE(Of(WM_DESTROY).empty());
    EXPECT_FALSE(Of(WM_PAINT).empty()) << "the new window is painted afresh";
}

TEST_F(LostWindow, AKeptSaverWindowAsksForANewNativeWindowUntilItHasOne) {
    HostKeepSaverWindowWhen(Keep);
    HWND saver = Saver();
    Pump();
    // The failure is set only after the saver exists, because it would stop the first creation
    // too.
    headless::FailOperation(headless::Operation::CreateNativeWindow, 1, true);
    Lose(saver);
    Pump();
    ASSERT_TRUE(IsWindow(saver)) << "a lock without a window is still a lock";
    EXPECT_EQ(platform::NativeOf(saver), 0u);
    // Nothing is reported lost again: the next Pump must retry by itself.
    headless::ClearFailures();
    Pump();
    EXPECT_NE(platform::NativeOf(saver), 0u);
    EXPECT_TRUE(IsWindowVisible(saver));
}

TEST_F(LostWindow, ASaverWindowNotKeptIsDestroyed) {
    // Having no keeper and having one that refuses must end the same way.
    for (SaverWindowKeeper keeper : {SaverWindowKeeper(nullptr), SaverWindowKeeper(DoNotKeep)}) {
        HostKeepSaverWindowWhen(keeper);
        HWND saver = Saver();
        Pump();
        seen.clear();
        Lose(saver);
        Pump();
        EXPECT_FALSE(IsWindow(saver)) << (keeper ? "keeper says no" : "no keeper");
        EXPECT_EQ(Of(WM_DESTROY).size(), 1u);
    }
}

TEST_F(LostWindow, AnyOtherWindowIsDestroyedEvenWhenTheSaverIsKept) {
    HostKeepSaverWindowWhen(Keep);
    HWND saver = Saver();
    // The saver owns this popup, but the keeper's yes does not extend to it, and losing it leaves
    // its owner alone.
    HWND over = Popup(100, 100, 200, 100, WS_VISIBLE, saver);
    Pump();
    Lose(over);
    Pump();
    EXPECT_FALSE(IsWindow(over));
    EXPECT_TRUE(IsWindow(saver));
}

}  // namespace
