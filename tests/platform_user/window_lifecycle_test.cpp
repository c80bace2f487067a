// Creation and destruction: the messages and their order, and what is left.
#include "platform/core/user/user_internal.h"
#include "platform/headless/headless_backend.h"
#include "user_fixture.h"

namespace {

using Lifecycle = UserTest;

// No Pump is called: the whole sequence has to reach the window procedure before CreateWindow
// returns.
TEST_F(Lifecycle, VisiblePopupIsCreatedSizedAndActivatedInsideTheCall) {
    HWND w = Popup(0, 0, 300, 200);
    ASSERT_TRUE(w);
    std::vector<UINT> expected = {WM_NCCREATE,  WM_CREATE,     WM_SHOWWINDOW, WM_SIZE,
                                  WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,   WM_SETFOCUS};
    EXPECT_EQ(MessagesTo(w), expected);
    Seen size = Of(WM_SIZE).at(0);
    EXPECT_EQ(size.wParam, 0);
    // The width is in the low word and the height in the high word: 200 * 65536 + 300 = 13107500.
    EXPECT_EQ(size.lParam, MAKELPARAM(300, 200));
    EXPECT_EQ(Of(WM_ACTIVATE).at(0).wParam, WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
}

TEST_F(Lifecycle, HiddenWindowGetsOnlyTheCreationMessagesUntilShown) {
    // The style 0 replaces Popup's default of WS_VISIBLE, leaving WS_POPUP alone.
    HWND w = Popup(0, 0, 300, 200, 0);
    EXPECT_EQ(MessagesTo(w), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_FALSE(IsWindowVisible(w));
    ShowWindow(w, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(w));
    // The size message is held back at creation and sent once, by the first showing, which also
    // activates the window.
    EXPECT_EQ(Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(Lifecycle, CreateStructCarriesTheArguments) {
    const CREATESTRUCT* got = nullptr;
    CREATESTRUCT copy;
    answer = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            got = reinterpret_cast<const CREATESTRUCT*>(l);
            // Copied while WM_CREATE is being handled, as the structure behind lParam is lent for
            // the length of the message. Afterwards the pointer serves just to show that the
            // message came.
            copy = *got;
        }
        return std::nullopt;
    };
    HWND w = CreateWindowEx(WS_EX_TOPMOST, "recorder", "Title", WS_POPUP, 5, 6, 70, 80, nullptr, nullptr,
                            instance, 1234);
    ASSERT_TRUE(w) << "class names are found without regard to case";
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(copy.lpCreateParams, 1234);
    EXPECT_EQ(copy.x, 5);
    EXPECT_EQ(copy.cy, 80);
    EXPECT_EQ(copy.dwExStyle, WS_EX_TOPMOST);
    EXPECT_STREQ(copy.lpszName, "Title");
    char text[16];
    // The count returned leaves out the terminating null: 5 for "Title".
    EXPECT_EQ(GetWindowText(w, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
}

TEST_F(Lifecycle, CreateAnswerMinusOneDestroysAndFails) {
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // An answer of -1 to WM_CREATE refuses the window. It has existed by then, so it still
        // goes through both destruction messages, once each, and CreateWindow returns a null
        // handle.
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_FALSE(Popup());
    EXPECT_EQ(Of(WM_DESTROY).size(), 1u);
    EXPECT_EQ(Of(WM_NCDESTROY).size(), 1u);
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(Lifecycle, DestroyFromInsideCreateRunsDestroyAtOnceAndTheCallFails) {
    bool destroyedDuringCreate = false;
    // The hook returns no value, so WM_CREATE gets its default answer; the call fails because the
    // window is gone, not because of a -1.
    answer = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            EXPECT_TRUE(DestroyWindow(w));
            // Read inside the hook, because after CreateWindow returns the same checks could not
            // tell when the destruction happened.
            destroyedDuringCreate = !IsWindow(w) && !Of(WM_DESTROY).empty();
        }
        return std::nullopt;
    };
    EXPECT_FALSE(Popup());
    EXPECT_TRUE(destroyedDuringCreate);
    // Popup asks for a visible window, yet creation stops before the showing once the window has
    // been destroyed.
    EXPECT_TRUE(Of(WM_SHOWWINDOW).empty());
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(Lifecycle, DestroyTellsParentThenChildrenThenFinishesParentLast) {
    HWND parent = Popup();
    HWND first = Child(parent, 1, 0, 0, 10, 10);
    HWND second = Child(parent, 2, 10, 0, 10, 10);
    seen.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    // Destruction can bring other messages, such as those of activation and focus, so the
    // comparison keeps to these two.
    for (const Seen& s : seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.window, s.message);
    // The first child gets both of its messages before the second gets either, and the parent's
    // WM_NCDESTROY waits for both children.
    std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY}, {first, WM_DESTROY},    {first, WM_NCDESTROY},
        {second, WM_DESTROY}, {second, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(DestroyWindow(parent)) << "a stale handle is refused";
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(Lifecycle, OwnedWindowsGoWithTheirOwnerAndActivationReturnsToTheOwner) {
    HWND owner = Popup();
    HWND owned = Popup(10, 10, 50, 50, WS_VISIBLE, owner);
    HWND ownedChild = Child(owned, 1, 0, 0, 5, 5);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    // The same word gives the owner of an owned popup and, on the next line, the parent of a
    // child.
    EXPECT_EQ(GetWindowWord(owned, GWW_HWNDPARENT), owner.Word());
    EXPECT_EQ(GetWindowWord(ownedChild, GWW_HWNDPARENT), owned.Word());
    EXPECT_EQ(GetActiveWindow(), owned);

    DestroyWindow(owned);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);

    // A second owned popup is made so that destroying the owner has one to take along. No window
    // is left to activate then, so the active window and the focus are both null.
    owned = Popup(10, 10, 50, 50, WS_VISIBLE, owner);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(GetActiveWindow(), HWND());
    EXPECT_EQ(GetFocus(), HWND());
}

TEST_F(Lifecycle, ChildrenKeepIdStylesAndCreationOrder) {
    HWND parent = Popup();
    HWND a = Child(parent, 7, 0, 0, 10, 10, WS_VISIBLE | WS_TABSTOP);
    HWND b = Child(parent, 8, 0, 0, 10, 10);
    EXPECT_EQ(GetWindowWord(a, GWW_ID), 7);
    EXPECT_EQ(GetWindowWord(a, GWW_HINSTANCE), instance.Word());
    EXPECT_EQ(GetParent(a), parent);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
    // Siblings run from the first created to the last, so a new child goes behind those already
    // there.
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    // The whole style is compared, so creation may neither drop a bit nor add one of its own.
    EXPECT_EQ(GetWindowLong(a, GWL_STYLE), static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    EXPECT_FALSE(Child(HWND::FromWord(999), 1, 0, 0, 1, 1)) << "a child needs a real parent";
}

TEST_F(Lifecycle, ClassesAreRegisteredOncePerInstanceAndStayWhileInUse) {
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = instance;
    // Upper case here against "Recorder" in the fixture: names that differ in case alone still
    // count as the same class.
    wc.lpszClassName = "RECORDER";
    EXPECT_FALSE(RegisterClass(&wc)) << "same name, same instance";
    HWND w = Popup();
    // Refused while a window of the class exists. Once that window is destroyed the class can go,
    // and then no window can be made from its name.
    EXPECT_FALSE(UnregisterClass(kClass, instance));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass(kClass, instance));
    EXPECT_FALSE(Popup());

    // The armed failure is spent by one call, so the same structure registers on the second try.
    headless::FailOperation(headless::Operation::RegisterClass);
    wc.lpszClassName = "Other";
    EXPECT_FALSE(RegisterClass(&wc));
    EXPECT_TRUE(RegisterClass(&wc));
    // "Other" is registered by now, so the null handle comes from the armed failure and not from
    // an unknown class.
    headless::FailOperation(headless::Operation::CreateWindow);
    EXPECT_FALSE(CreateWindow("Other", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, 0));
}

TEST_F(Lifecycle, WindowTextFollowsToTheNativeTitleAndRespectsCapacity) {
    HWND w = Popup();
    // The space after \xe9 ends the hexadecimal escape, which would otherwise take in any hex
    // digits that followed it.
    SetWindowText(w, "Caf\xe9 Scurrimps");
    char small[5];
    // Five bytes hold four characters and the null, so the text is cut to "Caf\xe9" and 4 is
    // returned. The length on its own is still the full 4 + 1 + 9 = 14.
    EXPECT_EQ(GetWindowText(w, small, sizeof small), 4);
    EXPECT_STREQ(small, "Caf\xe9");
    EXPECT_EQ(GetWindowTextLength(w), 14);
    const headless::NativeRecord* native = headless::TheBackend().Find(platform::NativeOf(w));
    ASSERT_NE(native, nullptr);
    // The native title is UTF-8: the single byte e9 becomes the two bytes c3 a9, which makes 15
    // bytes out of 14.
    EXPECT_EQ(native->spec.title, "Caf\xc3\xa9 Scurrimps");
}

}  // namespace
