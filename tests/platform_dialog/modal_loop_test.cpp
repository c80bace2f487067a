// The modal loop: the message-filter hook first, other windows still served,
// the owner disabled while the dialog runs, WM_QUIT, failures, closing by the
// system menu, and the frame drawn above the saver.
#include "dialog_fixture.h"
#include "resources/resource_ids.h"
#include "leak_check.h"

namespace {

// Runs dialogs through the modal loop and checks what happens around them: hooks, timers, owners,
// quitting, creation failures and the frame. The hook and the window procedure are plain functions
// that cannot capture test state, so they report through hookCodes and ticks, which a test must
// reset before using. Steps given to Run execute while the dialog is open, and checks after Run
// see the state it leaves behind.
std::vector<int> hookCodes;
LRESULT EscapeEatingHook(int code, WPARAM, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    hookCodes.push_back(code);
    // A nonzero result consumes the message, so Esc stops here and the other messages go on to the
    // dialog.
    return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
}

int ticks = 0;
LRESULT TickingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The tick is counted and the message still goes on to the default procedure.
    if (message == WM_TIMER) ++ticks;
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeWindow(DWORD exStyle, DWORD style, int x, int y, int width, int height) {
    static WNDCLASS windowClass;
    windowClass.lpfnWndProc = TickingProc;
    windowClass.lpszClassName = "PlainWindow";
    RegisterClass(&windowClass);
    return CreateWindowEx(exStyle, "PlainWindow", "Owner", style, x, y, width, height, nullptr,
                          nullptr, nullptr, 0);
}

}  // namespace

using ModalLoopTest = DialogTest;

TEST_F(ModalLoopTest, TheFilterHookSeesMessagesFirst) {
    hookCodes.clear();
    SetWindowsHook(WH_MSGFILTER, EscapeEatingHook);
    int result = Run(IDD_CONFIGURE, {[] { Press(VK_ESCAPE); },
                                  [&] {
                                      EXPECT_TRUE(commands.empty()) << "the hook consumed Esc";
                                      // Must come before the second Esc; with the hook in place
                                      // that key would be eaten as well and the dialog would stay
                                      // open.
                                      UnhookWindowsHook(WH_MSGFILTER, EscapeEatingHook);
                                      Press(VK_ESCAPE);
                                  }});
    EXPECT_EQ(result, IDCANCEL);
    // Without this, the loop below would pass on an empty list even if the hook had not been
    // called.
    ASSERT_FALSE(hookCodes.empty());
    for (int code : hookCodes) EXPECT_EQ(code, MSGF_DIALOGBOX);
}

TEST_F(ModalLoopTest, OtherWindowsTimersTickBehindTheDialog) {
    ticks = 0;
    // Neither visible nor the dialog's owner, so its ticks show that the loop also serves
    // unrelated windows.
    HWND other = MakeWindow(0, WS_OVERLAPPED, 0, 0, 50, 50);
    ASSERT_TRUE(other);
    SetTimer(other, 1, 50, nullptr);
    // Each step moves the clock 60 ms, past one 50 ms period, so two steps must give at least two
    // ticks.
    Run(IDD_CONFIGURE, {[] { headless::AdvanceClock(60); },
                     [] { headless::AdvanceClock(60); },
                     [&] {
                         EXPECT_GE(ticks, 2);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(ModalLoopTest, OwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
    HWND owner = MakeWindow(0, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 50, 300, 200);
    ASSERT_TRUE(owner);
    SetActiveWindow(owner);
    Run(IDD_CONFIGURE,
        {[&] {
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_EQ(GetActiveWindow(), dialog);
            // Placed at the template's position in the owner's client area:
            // (34, 32) dialog units at the dialog font's character size.
            POINT ownerClient, dialogClient;
            ClientToScreen(owner, &ownerClient);
            ClientToScreen(dialog, &dialogClient);
            HDC dc = GetDC(dialog);
            // The metrics have to come from the font the dialog's controls use; another font in
            // the DC would give different dialog units.
            SelectObject(dc, HFONT::FromWord(static_cast<WORD>(SendMessage(Item(IDOK), WM_GETFONT, 0, 0))));
            TEXTMETRIC m;
            GetTextMetrics(dc, &m);
            ReleaseDC(dialog, dc);
            // A horizontal unit is a quarter of the average character width and a vertical one an
            // eighth of the height. With 8 x 16 characters, (34, 32) becomes (68, 64) pixels.
            EXPECT_EQ(dialogClient.x - ownerClient.x, 34 * m.tmAveCharWidth / 4);
            EXPECT_EQ(dialogClient.y - ownerClient.y, 32 * m.tmHeight / 8);
            RECT client;
            GetClientRect(dialog, &client);
            // The client area scales in the same way: 189 x 117 units at 8 x 16 characters are 378
            // x 234 pixels.
            EXPECT_EQ(client.right, 189 * m.tmAveCharWidth / 4);
            EXPECT_EQ(client.bottom, 117 * m.tmHeight / 8);
            Press(VK_ESCAPE);
        }},
        owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(ModalLoopTest, QuitEndsTheLoopAndIsPostedAgain) {
    int result = Run(IDD_CONFIGURE, {[] { PostQuitMessage(7); }});
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(dialog));
    MSG msg;
    // The dialog's loop took WM_QUIT, so it must post it again with the same exit code, or an
    // outer message loop would not learn that it should end.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
}

TEST_F(ModalLoopTest, DialogsThatCannotBeMadeGiveMinusOne) {
    EXPECT_EQ(DialogBox(instance, 1234, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return false; }), -1);
    headless::FailOperation(headless::Operation::DialogBox);
    // No steps are needed, because the dialog does not open.
    EXPECT_EQ(Run(IDD_CONFIGURE, {}), -1);
    // A control that cannot be created takes the whole dialog with it.
    HWND owner = MakeWindow(0, WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50);
    // Armed after the owner exists, so the failure hits the dialog's windows and not the owner.
    headless::FailOperation(headless::Operation::CreateWindow, 4);
    EXPECT_EQ(Run(IDD_CONFIGURE, {}, owner), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The owner is the one window left: the half-built dialog and its controls must be gone, and
    // the owner enabled again.
    EXPECT_EQ(headless::Counts().windows, 1);
}

TEST_F(ModalLoopTest, SystemCloseIsCancelUnlessCloseIsGreyed) {
    int result = Run(IDD_CONFIGURE, {[&] {
                                      HMENU menu = GetSystemMenu(dialog, false);
                                      ASSERT_TRUE(menu);
                                      EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), 0u);
                                      // Returns the item's previous state, here 0 for enabled, and
                                      // -1 for an id that is not in the menu, as checked below.
                                      EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), 0);
                                      EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
                                      EXPECT_EQ(EnableMenuItem(menu, 0x1234, MF_BYCOMMAND | MF_GRAYED), -1);
                                      EXPECT_EQ(GetSystemMenu(dialog, false), menu) << "one copy per window";
                                      SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                                  },
                                  [&] {
                                      EXPECT_TRUE(commands.empty());
                                      // Passing true drops the changed menu and returns null;
                                      // Close is enabled again, so the next SC_CLOSE cancels the
                                      // dialog.
                                      EXPECT_FALSE(GetSystemMenu(dialog, true));
                                      SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                                  }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ModalLoopTest, AboveTheSaverTheDialogDrawsItsFrameAndControlMenuBox) {
    HWND saver = MakeWindow(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    ASSERT_TRUE(saver);
    auto pixelAt = [&](int x, int y) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = headless::WindowPixels(dialog, &width, &height);
        return pixels[static_cast<std::size_t>(y * width + x)];
    };
    auto clickMenuBox = [&] {
        RECT outer;
        GetWindowRect(dialog, &outer);
        // The control-menu box sits at the left end of the caption bar.
        headless::QueueClick(outer.left + 4 + 8, outer.top + 4 + 8);
    };
    int result = Run(IDD_CONFIGURE,
                     {[&] {
                          RECT outer, client;
                          GetWindowRect(dialog, &outer);
                          GetClientRect(dialog, &client);
                          EXPECT_EQ(outer.right - outer.left, client.right + 8);
                          EXPECT_EQ(outer.bottom - outer.top, client.bottom + 8 + 18);
                          EXPECT_EQ(pixelAt(40, 8), 0x000080u) << "the active caption bar";
                          EnableMenuItem(GetSystemMenu(dialog, false), SC_CLOSE, MF_GRAYED | MF_DISABLED);
                          clickMenuBox();
                      },
                      [&] {
                          EXPECT_TRUE(commands.empty()) << "with Close greyed the control-menu box closes nothing";
                          GetSystemMenu(dialog, true);
                          clickMenuBox();
                      }},
                     saver);
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ModalLoopTest, NothingIsLeftOnceTheDialogHasEnded) {
    // Needed so that the box below really opens and runs its own loop inside the dialog's.
    headless::SetMessageBoxesInteractive(true);
    Run(IDD_CONFIGURE, {[] { headless::QueueText("31"); },
                     [] { Press(VK_TAB); },
                     [&] {
                         // This call blocks its step until the box closes. The following steps run
                         // meanwhile: the first Esc closes the box and the second the dialog.
                         MessageBox(dialog, "A box", "Caption", MB_OKCANCEL | MB_ICONEXCLAMATION);
                         GetSystemMenu(dialog, false);
                     },
                     [] { Press(VK_ESCAPE); },
                     [] { Press(VK_ESCAPE); }});
    // Checked after Run has returned, since the dialog, its menu copy and its controls exist until
    // then.
    EXPECT_TRUE(NothingLeft());
}
