// The queue: what comes first, the quit request, filters, and dispatching.
#include "user_fixture.h"

namespace {

using Queue = UserTest;

// Takes the next matching message without dispatching it, and returns WM_NULL when there is none.
// A range of 0 to 0 lets every message number through.
UINT Next(HWND filter = nullptr, UINT first = 0, UINT last = 0) {
    MSG msg;
    return PeekMessage(&msg, filter, first, last, PM_REMOVE) ? msg.message : WM_NULL;
}

TEST_F(Queue, PostedBeforeInputBeforePaintBeforeTimer) {
    HWND w = Popup();
    Pump();  // the first paint
    headless::QueueKey(VK_SPACE, true);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the key has arrived
    // The key, timer, paint and posted message are set up in nearly the reverse of the expected
    // order, so the result must come from priority and not from arrival.
    SetTimer(w, 1, 10, nullptr);
    headless::AdvanceClock(10);
    InvalidateRect(w, nullptr, false);
    PostMessage(w, WM_USER, 0, 0);

    std::vector<UINT> order;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        // Dispatching lets the window paint, which is what uses up its invalid area.
        DispatchMessage(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(Queue, QuitComesOnceThePostedMessagesAreTaken) {
    HWND w = Popup();
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(3);
    // Posted after the quit request and still delivered before it: the request waits until no
    // posted message is left and does not hold a place in the queue.
    PostMessage(w, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3);
}

TEST_F(Queue, QuitPostedAgainReachesTheOuterLoop) {
    MSG msg;
    PostQuitMessage(5);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));  // the inner loop ends...
    // The GetMessage that returned false used up the request, so an outer loop sees it only if it
    // is posted again with the same exit code.
    PostQuitMessage(msg.wParam);                     // ...and hands the quit on
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5);
}

TEST_F(Queue, NothingLeftToHappenEndsTheLoopWithQuit) {
    HWND w = Popup();
    // The timer is never due, because nothing moves the test clock on. GetMessage then gives up
    // with a quit of code 0.
    SetTimer(w, 1, 1000, nullptr);
    Pump();
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "no idle handler: the loop must not hang";
    EXPECT_EQ(msg.wParam, 0);
}

TEST_F(Queue, GetMessageWaitsForTheNextTimerThroughTheIdleHandler) {
    HWND w = Popup();
    Pump();
    SetTimer(w, 9, 80, nullptr);
    int idleCalls = 0;
    // GetMessage calls this when it has nothing to deliver. Each call moves the clock by 40 ms, so
    // the 80 ms timer is due after exactly two.
    headless::SetIdleHandler([&] {
        ++idleCalls;
        headless::AdvanceClock(40);
        return true;
    });
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 9);
    EXPECT_EQ(idleCalls, 2);
    EXPECT_EQ(headless::Now(), 80u);
}

TEST_F(Queue, WindowAndRangeFiltersLeaveOtherMessagesQueued) {
    HWND a = Popup();
    HWND b = Popup();
    HWND child = Child(a, 1, 0, 0, 5, 5);
    Pump();
    PostMessage(b, WM_USER, 0, 0);
    PostMessage(child, WM_USER + 1, 0, 0);
    PostMessage(a, WM_COMMAND, 0, 0);
    // The message for b was posted first but is passed over, and the child's is taken. The last,
    // unfiltered call finds b's message still waiting.
    EXPECT_EQ(Next(a), WM_USER + 1) << "a window's filter takes its children's messages";
    EXPECT_EQ(Next(nullptr, WM_COMMAND, WM_COMMAND), WM_COMMAND);
    EXPECT_EQ(Next(a), WM_NULL);
    EXPECT_EQ(Next(), WM_USER);
}

TEST_F(Queue, PeekWithoutRemoveLeavesTheMessage) {
    HWND w = Popup();
    Pump();
    PostMessage(w, WM_USER, 7, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, SendCallsAtOnceAndPostRefusesStaleWindows) {
    HWND w = Popup();
    // A value returned here is the window's reply, and nullopt leaves the message to the default
    // handling. The hook stays set after DestroyWindow, so the later 0 shows that the procedure is
    // no longer called.
    answer = [](HWND, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) return wParam * 2;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(w, WM_USER, 21, 0), 42);
    DestroyWindow(w);
    EXPECT_EQ(SendMessage(w, WM_USER, 21, 0), 0);
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}

TEST_F(Queue, TranslateTurnsKeysWithCharactersIntoCharacterMessages) {
    HWND w = Popup();
    Pump();
    seen.clear();
    headless::QueueKeyPress('A', 'a');
    headless::QueueKey('X', true, 'x', true);
    headless::QueueKeyPress(VK_LEFT);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const Seen& s : seen)
        if (s.message >= WM_KEYDOWN && s.message <= WM_SYSCHAR) keys.emplace_back(s.message, s.wParam);
    // The character comes right after its key down, before the key up. X is pressed with Alt and
    // not released, so it has no up message, and the arrow key has no character.
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'},    {WM_CHAR, 'a'},       {WM_KEYUP, 'A'},      {WM_SYSKEYDOWN, 'X'},
        {WM_SYSCHAR, 'x'},    {WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(seen.front().window, w);
}

TEST_F(Queue, RegisteredMessagesShareANumberPerName) {
    UINT a = RegisterWindowMessage("ScreenSaver.Ziks");
    EXPECT_GE(a, 0xC000);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessage("SCREENSAVER.ZIKS"), a);
    UINT b = RegisterWindowMessage("Other");
    EXPECT_NE(b, a);
    EXPECT_GE(b, 0xC000);
    EXPECT_EQ(RegisterWindowMessage(""), 0);
    headless::FailOperation(headless::Operation::RegisterWindowMessage);
    // Zero is the failure result; valid numbers start at 0xC000.
    EXPECT_EQ(RegisterWindowMessage("Third"), 0);
}

TEST_F(Queue, DefaultHandlingClosesAndAnswers) {
    HWND w = Popup();
    EXPECT_EQ(SendMessage(w, WM_NCACTIVATE, 0, 0), 1);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    // The default handling turns SC_CLOSE into one WM_CLOSE, and the default answer to that
    // destroys the window.
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u);

    HWND v = Popup();
    Pump();
    headless::QueueKey(0x73 /* F4 */, true, 0, true);
    Pump();
    EXPECT_FALSE(IsWindow(v)) << "Alt+F4 closes";
}

}  // namespace
