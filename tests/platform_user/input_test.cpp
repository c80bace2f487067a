// Where input goes: keys to the focus, the mouse to the capture or the window
// under the point, nothing to disabled windows, double-clicks by class.
#include "user_fixture.h"

namespace {

// Each test starts with a popup at screen (100, 100) to (300, 200), filled by two 100 x 100
// children side by side. A test queues input, calls Pump to have it delivered, and then reads from
// seen which window got which message.
class Input : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        top = Popup(100, 100, 200, 100);
        left = Child(top, 1, 0, 0, 100, 100);
        right = Child(top, 2, 100, 0, 100, 100);
        // Creating the windows causes messages of its own. They are delivered and dropped here, so
        // that a test counts only what its own input brings.
        Pump();
        seen.clear();
    }
    // The messages in [first, last] that reached windows, in order.
    std::vector<Seen> Between(UINT first, UINT last) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.message >= first && s.message <= last) out.push_back(s);
        return out;
    }
    // The range relies on the numeric order of the messages: it takes in key down, key up and the
    // character messages, both plain and system.
    std::vector<Seen> Keys() const { return Between(WM_KEYDOWN, WM_SYSCHAR); }
    // WM_SETCURSOR has a number below this range, so tests ask for it separately with Of.
    std::vector<Seen> Mouse() const { return Between(WM_MOUSEMOVE, WM_MBUTTONDBLCLK); }

    HWND top, left, right;
};

TEST_F(Input, KeysGoToTheFocusOrElseTheActiveWindow) {
    SetFocus(right);
    headless::QueueKeyPress('Q', 'q');
    Pump();
    // Down, character and up make three, because the key press was queued with a character.
    ASSERT_EQ(Keys().size(), 3u);
    for (const Seen& s : Keys()) EXPECT_EQ(s.window, right);

    seen.clear();
    // With no focus the key falls back to the active window, top, and not to the child that had
    // the focus last. No character is queued this time, so one message arrives.
    SetFocus(nullptr);
    headless::QueueKey('Q', true);
    Pump();
    ASSERT_EQ(Keys().size(), 1u);
    EXPECT_EQ(Keys()[0].window, top);
}

TEST_F(Input, KeyMessagesCarryTheirStateBits) {
    headless::QueueKey('A', true);
    headless::QueueKey('A', true);  // held: the previous state is down
    headless::QueueKey('A', false);
    headless::QueueKey('B', true, 0, true);
    headless::QueueKey(0x79 /* F10 */, true);
    Pump();
    std::vector<Seen> keys = Keys();
    ASSERT_EQ(keys.size(), 5u);
    // The cast leaves 32 bits, so that bit 31, the release flag, compares as a plain unsigned bit
    // and not as a sign.
    auto bits = [](const Seen& s) { return static_cast<DWORD>(s.lParam); };
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(bits(keys[0]), 1u);
    EXPECT_EQ(bits(keys[1]), 1u | 1u << 30);
    EXPECT_EQ(keys[2].message, WM_KEYUP);
    // The low word is the repeat count. A release has bit 30 set because the key was down before,
    // and bit 31 because it is now going up.
    EXPECT_EQ(bits(keys[2]), 1u | 1u << 30 | 1u << 31);
    EXPECT_EQ(keys[3].message, WM_SYSKEYDOWN);
    // Bit 29 says Alt is held. Bit 30 is clear because B was not down before.
    EXPECT_EQ(bits(keys[3]), 1u | 1u << 29);
    EXPECT_EQ(keys[4].message, WM_SYSKEYDOWN) << "F10 is a system key";
}

TEST_F(Input, KeyStateFollowsTheKeysTaken) {
    headless::QueueKey(VK_SHIFT, true, 0, false, true);
    Pump();
    // The down flag is the top bit of the returned SHORT, so a held key reads as negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    headless::QueueKey(VK_SHIFT, false);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Input, ButtonsGoToTheWindowUnderThePointInClientCoordinates) {
    headless::QueueMotion(250, 130);
    headless::QueueClick(120, 140);
    Pump();
    std::vector<Seen> mouse = Mouse();
    // A click adds no movement of its own: one move, one press and one release. The children start
    // at screen x 200 and 100, so (250, 130) becomes (50, 30) in right and (120, 140) becomes (20,
    // 40) in left.
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].window, right);
    EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(50, 30));
    EXPECT_EQ(mouse[1].window, left);
    EXPECT_EQ(mouse[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(mouse[1].wParam, MK_LBUTTON);
    EXPECT_EQ(mouse[1].lParam, MAKELPARAM(20, 40));
    EXPECT_EQ(mouse[2].message, WM_LBUTTONUP);
    // The button flags show the state after the event, so the release no longer carries
    // MK_LBUTTON.
    EXPECT_EQ(mouse[2].wParam, 0);
    // The cursor is asked for before each mouse message.
    std::vector<Seen> cursor = Of(WM_SETCURSOR);
    ASSERT_FALSE(cursor.empty());
    // The high word of WM_SETCURSOR's lParam names the mouse message it was sent for.
    EXPECT_EQ(HIWORD(static_cast<DWORD>(cursor.back().lParam)), WM_LBUTTONUP);
}

TEST_F(Input, CaptureTakesTheMouseWhereverItIs) {
    SetCapture(left);
    headless::QueueMotion(250, 130);
    headless::QueueMotion(5, 5);
    Pump();
    std::vector<Seen> mouse = Mouse();
    ASSERT_EQ(mouse.size(), 2u);
    EXPECT_EQ(mouse[0].window, left);
    // Coordinates stay relative to left even over right: 250 - 100 is 150. The point (5, 5) gives
    // -95 both ways, which the next check packs as 16-bit words.
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(150, 30));
    EXPECT_EQ(mouse[1].lParam, MAKELPARAM(static_cast<WORD>(-95), static_cast<WORD>(-95)));
    ReleaseCapture();
    seen.clear();
    headless::QueueMotion(5, 5);
    Pump();
    EXPECT_TRUE(Mouse().empty()) << "outside every window and no capture";
}

TEST_F(Input, DisabledWindowsGetNoInput) {
    EnableWindow(right, false);
    headless::QueueClick(250, 130);
    Pump();
    ASSERT_EQ(Mouse().size(), 2u);
    EXPECT_EQ(Mouse()[0].window, top) << "a disabled child lets the click through to its parent";

    seen.clear();
    SetFocus(left);
    EnableWindow(left, false);
    EXPECT_EQ(GetFocus(), HWND()) << "disabling the focus window takes the focus away";
    // The focus was already empty, so this null result alone would not show that the call was
    // refused; the GetFocus after it does.
    EXPECT_EQ(SetFocus(left), HWND());
    EXPECT_EQ(GetFocus(), HWND());
    // With no focus a key would go to the active window, and a click on the disabled left would go
    // through to its parent. Disabling top closes both ways.
    EnableWindow(top, false);
    headless::QueueKeyPress('A');
    headless::QueueClick(150, 150);
    Pump();
    EXPECT_TRUE(Keys().empty());
    EXPECT_TRUE(Mouse().empty());
}

TEST_F(Input, AClickOnADisabledOwnerBringsItsModalPopupForward) {
    HWND popup = Popup(400, 300, 100, 100, WS_VISIBLE, top);
    HWND other = Popup(0, 300, 50, 50);
    EnableWindow(top, false);
    // The later popup is active before the click, so the change to popup below can only come from
    // the click on its disabled owner.
    ASSERT_EQ(GetActiveWindow(), other);
    headless::QueueClick(150, 150);
    Pump();
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_TRUE(Mouse().empty());
}

TEST_F(Input, AClickActivatesTheWindowUnderIt) {
    HWND other = Popup(400, 300, 100, 100);
    ASSERT_EQ(GetActiveWindow(), other);
    seen.clear();
    headless::QueueClick(150, 150);
    Pump();
    EXPECT_EQ(GetActiveWindow(), top);
    std::vector<Seen> activate = Of(WM_ACTIVATE);
    // One message goes to the window losing activation and then one to the window gaining it. The
    // click itself is not used up: left still receives it.
    ASSERT_EQ(activate.size(), 2u);
    EXPECT_EQ(activate[1].window, top);
    EXPECT_EQ(activate[1].wParam, WA_CLICKACTIVE);
    EXPECT_EQ(Mouse().at(0).window, left);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem) {
    struct Case {
        const char* className;
        UINT second;
    };
    for (Case c : {Case{kClass, WM_LBUTTONDOWN}, Case{kDoubleClickClass, WM_LBUTTONDBLCLK}}) {
        SCOPED_TRACE(c.className);
        HWND w = Popup(0, 300, 100, 100, WS_VISIBLE, nullptr, c.className);
        headless::QueueClick(10, 310);
        headless::QueueClick(12, 312);
        headless::QueueClick(12, 312);
        Pump();
        std::vector<UINT> presses;
        for (const Seen& s : Mouse())
            if (s.window == w && s.message != WM_LBUTTONUP && s.message != WM_MOUSEMOVE) presses.push_back(s.message);
        // The third press starts a new pair, so it is a plain press even for the double-click
        // class.
        EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, c.second, WM_LBUTTONDOWN}));
        DestroyWindow(w);
        seen.clear();
    }
}

TEST_F(Input, DoubleClickNeedsTheSecondPressSoonAndNear) {
    HWND w = Popup(0, 300, 100, 100, WS_VISIBLE, nullptr, kDoubleClickClass);
    auto secondPress = [&](int dx, std::uint32_t wait) {
        seen.clear();
        headless::QueueClick(50, 350);
        Pump();
        headless::AdvanceClock(wait);
        headless::QueueClick(50 + dx, 350);
        Pump();
        headless::AdvanceClock(1000);
        // Entries 0 and 1 are the first press and release, so entry 2 is the second press. The
        // long wait before it keeps the next call's first press from pairing with this one.
        return Mouse().at(2).message;
    };
    // Both limits are inclusive: 4 pixels and 500 ms still make a double-click, while 5 pixels or
    // 501 ms do not.
    EXPECT_EQ(secondPress(4, 500), WM_LBUTTONDBLCLK);
    EXPECT_EQ(secondPress(5, 0), WM_LBUTTONDOWN);
    EXPECT_EQ(secondPress(0, 501), WM_LBUTTONDOWN);
    DestroyWindow(w);
}

}  // namespace
