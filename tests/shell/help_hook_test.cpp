// The F1 hook: F1 in a dialog becomes a help request to the dialog's
// top-level window; everything else goes on to the next hook unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "shell/help_hook.h"
#include "shell/saver_main.h"
#include "shell_fixture.h"
#include "state/saver_state.h"

namespace {

// Tests the message filter hook by direct calls, through CallMsgFilter and inside a real modal
// dialog fed with queued keys. EarlierHook stands behind the tested hook in the chain and records
// in passedOn what reaches it, so a test can tell a consumed message from one passed on. Help
// requests are taken from the message queue, or caught by HelpTestDialog when a dialog is running.
// Hook and dialog procedures are plain functions without a fixture, so they report through
// variables at namespace scope, which are reset before use.
constexpr LRESULT NEXT_HOOK_RESULT = 0x55;
LRESULT earlierHookResult;  // nonzero: the earlier hook consumes what reaches it

// Holds copies of the values, since the MSG belongs to the caller and may be gone by the time a
// test looks.
struct PassedOn {
    int code;
    UINT message;
    WPARAM wParam;
};
std::vector<PassedOn> passedOn;

// The hook installed before ours: records what reaches it.
LRESULT EarlierHook(int code, WPARAM, LPARAM lParam) {
    // For a message filter hook, lParam is the address of the MSG being filtered.
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    passedOn.push_back({code, msg->message, msg->wParam});
    return earlierHookResult;
}

class HelpHookTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        passedOn.clear();
        // The tested hook returns 0 or 1 on its own account, so this value coming back can only be
        // the earlier hook's result handed through.
        earlierHookResult = NEXT_HOOK_RESULT;
        helpMessage = RegisterWindowMessage(appSection);
        // The hook set last is called first, so this one must be installed before the tested hook
        // to stand behind it. The SetWindowsHook call below returns it as previousFilterHook, the
        // next in line.
        SetWindowsHook(WH_MSGFILTER, EarlierHook);
        filterHookProc = MakeProcInstance(HELPMESSAGEFILTERHOOKFUNCTION, instance);
        previousFilterHook = SetWindowsHook(WH_MSGFILTER, filterHookProc);

        // Three levels, so that a search for the top-level window has two steps to go from the
        // grandchild, one from the child and none from the dialog.
        dialog = CreatePlainWindow(instance, "Dialog");
        child = CreatePlainWindow(instance, "", WS_CHILD | WS_VISIBLE, dialog, 10);
        grandchild = CreatePlainWindow(instance, "", WS_CHILD | WS_VISIBLE, child, 11);
    }
    void TearDown() override {
        // Undone in reverse order, with the hook out of the chain before its procedure instance is
        // freed.
        UnhookWindowsHook(WH_MSGFILTER, filterHookProc);
        FreeProcInstance(filterHookProc);
        UnhookWindowsHook(WH_MSGFILTER, EarlierHook);
        ShellTest::TearDown();
    }

    // Calls the hook function directly instead of through the chain, so that its exact result can
    // be checked; CallMsgFilter tells only true or false.
    LRESULT Hook(int code, HWND window, UINT message, WPARAM wParam) {
        MSG msg;
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        return HELPMESSAGEFILTERHOOKFUNCTION(code, 0, reinterpret_cast<LPARAM>(&msg));
    }

    // The one help request queued, and to which window; none at all is 0.
    HWND HelpRequestTarget() {
        MSG msg;
        // An empty window handle matches a message for any window. Taking the request also removes
        // it, so the second take below finds only a surplus one, and the next pass of a loop
        // starts with none.
        if (!TakeMessage(HWND(), helpMessage, &msg)) return HWND();
        EXPECT_EQ(msg.wParam, 0);
        EXPECT_EQ(msg.lParam, 0);
        EXPECT_FALSE(TakeMessage(HWND(), helpMessage)) << "more than one help request";
        return msg.hwnd;
    }

    HWND dialog, child, grandchild;
};

TEST_F(HelpHookTest, F1IsTurnedIntoAHelpRequestToTheTopLevelWindow) {
    for (HWND from : {grandchild, child, dialog}) {
        passedOn.clear();
        EXPECT_EQ(Hook(MSGF_DIALOGBOX, from, WM_KEYDOWN, VK_F1), 1);
        EXPECT_EQ(HelpRequestTarget(), dialog);
        EXPECT_TRUE(passedOn.empty()) << "F1 is consumed";
    }
}

TEST_F(HelpHookTest, ChildWithoutParentEndsTheWalk) {
    // The platform never leaves a child without its parent, so the record is
    // cut for the length of the call and mended before the windows go.
    headless::SetParentRecord(child, HWND());
    LRESULT result = Hook(MSGF_DIALOGBOX, grandchild, WM_KEYDOWN, VK_F1);
    headless::SetParentRecord(child, dialog);
    EXPECT_EQ(result, 1);
    // With its parent record cut, the child is the last window the walk reaches, so it gets the
    // request; the walk does not run on to an empty handle.
    EXPECT_EQ(HelpRequestTarget(), child);
    EXPECT_TRUE(passedOn.empty());
}

TEST_F(HelpHookTest, OtherDialogMessagesArePassedOnUnchanged) {
    struct Case {
        UINT message;
        WPARAM wParam;
    };
    // Near misses of the one match, WM_KEYDOWN with VK_F1: other keys, the release of F1, F1 with
    // Alt, which arrives as WM_SYSKEYDOWN, and messages that are no key presses.
    const Case cases[] = {
        {WM_KEYDOWN, 'A'},      {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_F1},
        {WM_SYSKEYDOWN, VK_F1}, {WM_CHAR, 'p'},          {WM_LBUTTONDOWN, MK_LBUTTON},
    };
    for (const Case& c : cases) {
        passedOn.clear();
        EXPECT_EQ(Hook(MSGF_DIALOGBOX, child, c.message, c.wParam), NEXT_HOOK_RESULT);
        ASSERT_EQ(passedOn.size(), 1u) << c.message;
        EXPECT_EQ(passedOn[0].code, MSGF_DIALOGBOX);
        EXPECT_EQ(passedOn[0].message, c.message);
        EXPECT_EQ(passedOn[0].wParam, c.wParam);
        EXPECT_FALSE(HelpRequestTarget());
    }
}

TEST_F(HelpHookTest, F1WithoutAWindowIsPassedOn) {
    // There is no window to send a request to, so F1 is not consumed and goes on like any other
    // key.
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, HWND(), WM_KEYDOWN, VK_F1), NEXT_HOOK_RESULT);
    EXPECT_EQ(passedOn.size(), 1u);
    EXPECT_FALSE(HelpRequestTarget());
}

TEST_F(HelpHookTest, OtherModalLoopsGetZeroAndNoPassOn) {
    // In menus and scroll bars even F1 is left alone: 0 lets the loop handle the message, and the
    // earlier hook does not see it.
    for (int code : {MSGF_MENU, MSGF_SCROLLBAR}) {
        EXPECT_EQ(Hook(code, child, WM_KEYDOWN, VK_F1), 0);
        EXPECT_EQ(Hook(code, child, WM_KEYDOWN, 'A'), 0);
    }
    EXPECT_TRUE(passedOn.empty());
    EXPECT_FALSE(HelpRequestTarget());
}

TEST_F(HelpHookTest, NegativeCodesArePassedOn) {
    // By the rules for hooks, a negative code must be passed on without being looked at, even if
    // the message is F1 in a dialog.
    EXPECT_EQ(Hook(-1, child, WM_KEYDOWN, VK_F1), NEXT_HOOK_RESULT);
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(passedOn[0].code, -1);
    EXPECT_FALSE(HelpRequestTarget());
}

TEST_F(HelpHookTest, InstalledHookServesTheFilterCall) {
    MSG msg;
    msg.hwnd = child;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F1;
    // Goes through the installed chain and filterHookProc; true means that the hook consumed the
    // message.
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(HelpRequestTarget(), dialog);
}

// In a real modal dialog, F1 with or without Shift or Ctrl reaches the dialog
// procedure as the help request, sent to the dialog itself.
HWND helpDialog;
WPARAM helpWParam;
LPARAM helpLParam;

// Ends with 7 on a help request and 0 on Cancel, so the result of DialogBox tells which of the two
// arrived.
BOOL HelpTestDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return true;
    // An unregistered helpMessage would be 0, which is also the number of WM_NULL; the second test
    // keeps such a message from passing for a help request.
    if (message == helpMessage && helpMessage != 0) {
        helpDialog = dialog;
        helpWParam = wParam;
        helpLParam = lParam;
        EndDialog(dialog, 7);
        return true;
    }
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return true;
    }
    return false;
}

TEST_F(HelpHookTest, F1InAModalDialogReachesTheDialog) {
    earlierHookResult = 0;  // the dialog's own messages must get through
    struct Keys {
        bool shift, control;
    };
    for (Keys keys : {Keys{false, false}, Keys{true, false}, Keys{false, true}}) {
        helpDialog = HWND();
        // Neither parameter of a help request may be 99, so the zeros checked below must have come
        // with the message.
        helpWParam = 99;
        helpLParam = 99;
        headless::QueueKey(VK_F1, true, 0, false, keys.shift, keys.control);
        headless::QueueKey(VK_F1, false, 0, false, keys.shift, keys.control);
        // Offers no more input once the queue is empty, so the outcome rests on the F1 keys alone.
        headless::SetIdleHandler([] { return false; });
        EXPECT_EQ(DialogBox(instance, IDD_CHANGE_PASSWORD, HWND(), HelpTestDialog), 7);
        EXPECT_TRUE(helpDialog);
        EXPECT_EQ(helpWParam, 0);
        EXPECT_EQ(helpLParam, 0);
    }
}

TEST_F(HelpHookTest, AltF1InAModalDialogIsNoHelpRequest) {
    earlierHookResult = 0;
    helpDialog = HWND();
    // The last argument marks the key as pressed with Alt. The Escape queued after it is what
    // closes the dialog, giving 0; had F1 become a help request, the result would be 7.
    headless::QueueKey(VK_F1, true, 0, true);
    headless::QueueKey(VK_F1, false, 0, true);
    headless::QueueKeyPress(VK_ESCAPE);
    headless::SetIdleHandler([] { return false; });
    EXPECT_EQ(DialogBox(instance, IDD_CHANGE_PASSWORD, HWND(), HelpTestDialog), 0);
    EXPECT_FALSE(helpDialog);
}

}  // namespace
