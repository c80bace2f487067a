// Activation and focus: the messages that tell a window it gained or lost
// them, from inside the program and from the host.
#include "platform/core/user/user_internal.h"
#include "platform/headless/headless_backend.h"
#include "user_fixture.h"

namespace {

using Activation = UserTest;

// Reduces the log to the activation and focus messages that one window got, in order, as pairs of
// message and wParam. The wParam of the two focus messages is replaced by 0, since it names the
// other window involved and is no fixed value to compare with.
std::vector<std::pair<UINT, WPARAM>> Told(const std::vector<Seen>& seen, HWND window) {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const Seen& s : seen) {
        if (s.window != window) continue;
        switch (s.message) {
            case WM_ACTIVATEAPP:
            case WM_NCACTIVATE:
            case WM_ACTIVATE:
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                out.emplace_back(s.message, s.message == WM_SETFOCUS || s.message == WM_KILLFOCUS ? 0 : s.wParam);
                break;
            default:
                break;
        }
    }
    return out;
}

TEST_F(Activation, TheHostTakingAndGivingBackTheKeyboard) {
    HWND w = Popup();
    Pump();
    // Drops the messages from creating the window, so that only those of the focus change are
    // compared.
    seen.clear();
    headless::QueueFocus(w, false);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> lost = {
        {WM_ACTIVATEAPP, 0}, {WM_NCACTIVATE, 0}, {WM_ACTIVATE, WA_INACTIVE}, {WM_KILLFOCUS, 0}};
    EXPECT_EQ(Told(seen, w), lost);
    EXPECT_EQ(GetActiveWindow(), HWND());
    EXPECT_EQ(GetFocus(), HWND());

    seen.clear();
    headless::QueueFocus(w, true);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> gained = {
        {WM_ACTIVATEAPP, 1}, {WM_NCACTIVATE, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0}};
    EXPECT_EQ(Told(seen, w), gained);
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(Activation, AWindowThatRefusesToLookInactiveStaysActive) {
    // Answers 0 only to the WM_NCACTIVATE that announces the inactive state; nullopt gives no
    // answer for the rest.
    answer = [](HWND, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCACTIVATE && wParam == 0) return 0;
        return std::nullopt;
    };
    HWND stubborn = Popup();
    Pump();
    seen.clear();
    headless::QueueFocus(stubborn, false);
    Pump();
    // The refusal ends the sequence: neither WM_ACTIVATE nor WM_KILLFOCUS follows, and the window
    // keeps both activation and focus.
    EXPECT_EQ(Told(seen, stubborn), (std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATEAPP, 0}, {WM_NCACTIVATE, 0}}));
    EXPECT_EQ(GetActiveWindow(), stubborn);
    EXPECT_EQ(GetFocus(), stubborn);

    // Style 0 lacks WS_VISIBLE, and creating this window does not take the activation from the
    // stubborn one.
    HWND other = Popup(300, 300, 50, 50, 0);
    EXPECT_EQ(SetActiveWindow(other), HWND()) << "the activation is refused";
    EXPECT_EQ(GetActiveWindow(), stubborn);
    answer = nullptr;
    // Without the refusal the call succeeds and returns the window active before it, where the
    // refused one returned a null handle.
    EXPECT_EQ(SetActiveWindow(other), stubborn);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(Activation, SwitchingWindowsTellsBothInOrder) {
    // The window created last is the active one, so first starts active in spite of being created
    // second.
    HWND second = Popup(300, 300, 50, 50);
    HWND first = Popup();
    seen.clear();
    EXPECT_EQ(SetActiveWindow(second), first);
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : seen)
        if (s.message == WM_NCACTIVATE || s.message == WM_ACTIVATE || s.message == WM_KILLFOCUS ||
            s.message == WM_SETFOCUS)
            order.emplace_back(s.window, s.message);
    // Both windows learn of the activation before the focus moves, so WM_KILLFOCUS to the old one
    // comes after WM_ACTIVATE to the new one.
    std::vector<std::pair<HWND, UINT>> expected = {{first, WM_NCACTIVATE}, {first, WM_ACTIVATE},
                                                   {second, WM_NCACTIVATE}, {second, WM_ACTIVATE},
                                                   {first, WM_KILLFOCUS}, {second, WM_SETFOCUS}};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(Of(WM_ACTIVATEAPP).empty()) << "the program stays active";
    EXPECT_EQ(headless::TheBackend().Activated(), platform::NativeOf(second)) << "the host raises it";
}

TEST_F(Activation, FocusMovesWithItsMessagesAndActivatesTheTopLevelWindow) {
    HWND first = Popup();
    HWND second = Popup(300, 300, 100, 100);
    HWND edit = Child(first, 5, 0, 0, 20, 20);
    seen.clear();
    EXPECT_EQ(SetFocus(edit), second);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), edit);
    std::vector<Seen> kill = Of(WM_KILLFOCUS);
    std::vector<Seen> set = Of(WM_SETFOCUS);
    // One message of each kind shows that the focus goes straight from second to edit, without a
    // stop at first when that is activated. Each wParam names the window at the other end.
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(kill[0].window, second);
    EXPECT_EQ(kill[0].wParam, edit.Word());
    EXPECT_EQ(set[0].window, edit);
    EXPECT_EQ(set[0].wParam, second.Word());

    DestroyWindow(edit);
    EXPECT_EQ(GetFocus(), first) << "a destroyed focus window hands the focus to its parent";
}

TEST_F(Activation, TheCloseButtonOfTheWindowManagerIsTheSystemClose) {
    HWND w = Popup();
    Pump();
    // The host's request arrives as one WM_SYSCOMMAND, and pumping it through destroys the window.
    platform::CoreEventSink().OnCloseRequest(platform::NativeOf(w));
    Pump();
    ASSERT_EQ(Of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(Of(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace
