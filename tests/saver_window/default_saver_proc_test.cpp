// The saver window's default handling: the message table, the movement
// threshold, the cursor nudge, the password gate and AskUnlock.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "password/lock_settings.h"
#include "password/password_state.h"
#include "password/retry_delay.h"
#include "platform/headless/headless.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "saver_window/default_saver_proc.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "shell/saver_main.h"
#include "shell_fixture.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"
#include "case_names.h"

namespace {

class DefaultSaverProcTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = CreateStandInWindow(instance, "abc");
        saverWindow = window;
        receivedMessages.clear();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return DefaultSaverProc(window, message, wParam, lParam);
    }
    LRESULT MoveTo(int x, int y) {
        SetCursorPos(x, y);
        return Send(WM_MOUSEMOVE);
    }
    bool ClosePosted() { return TakeMessage(window, WM_CLOSE); }

    HWND window;
};

POINT Cursor() {
    POINT point;
    GetCursorPos(&point);
    return point;
}

// --- what ends the saver ---------------------------------------------------

// Input as the user gives it, through the message loop, to an unprotected
// saver: what ends it and what leaves it running.
struct InputCase {
    const char* name;
    void (*give)();
    bool ends;
};

constexpr int VK_A = 'A';

const InputCase inputCases[] = {
    {"key press", [] { headless::QueueKeyPress(VK_A, 'a'); }, true},
    {"key with alt", [] { headless::QueueKey(VK_A, true, 'a', true); }, true},
    {"alt f4", [] { headless::QueueKey(VK_F4, true, 0, true); }, true},
    {"key released alone", [] { headless::QueueKey(VK_A, false, 'a'); }, false},
    {"left button", [] { headless::QueueButton(1, true, 10, 10); }, true},
    {"middle button", [] { headless::QueueButton(2, true, 10, 10); }, true},
    {"right button", [] { headless::QueueButton(3, true, 10, 10); }, true},
    {"button released alone", [] { headless::QueueButton(1, false, 10, 10); }, false},
    {"three pixels away", [] { headless::QueueMotion(13, 10); }, false},
    {"four pixels away", [] { headless::QueueMotion(14, 10); }, true},
};

class InputTest : public DefaultSaverProcTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputTest, EndsTheSaverOrLeavesItRunning) {
    MoveTo(10, 10);  // the movement test's first position, on the click's spot
    GetParam().give();
    headless::SetIdleHandler([] { return false; });  // nothing more: the loop ends
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(!IsWindow(window), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputTest, ::testing::ValuesIn(inputCases), CaseName());

// What the system asks of the saver window: no second saver, no closing by
// the system menu's Close; the other commands as for any window.
TEST_F(DefaultSaverProcTest, TheSystemCannotStartASecondSaverOrCloseThisOne) {
    EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_FALSE(Received(WM_CLOSE));
    EXPECT_FALSE(ClosePosted());
    EXPECT_TRUE(IsWindow(window));
}

// The low four bits of a system command are the system's own; only the
// commands themselves are refused.
TEST_F(DefaultSaverProcTest, SystemCommandsWithTheirLowBitsSetGoTheDefaultWay) {
    SendMessage(window, WM_SYSCOMMAND, SC_CLOSE + 2, 0);
    EXPECT_TRUE(Received(WM_CLOSE));
}

// The saver window keeps its caption active against other windows, except
// while its own unlock prompt takes the activation.
TEST_F(DefaultSaverProcTest, KeepsItsCaptionActiveExceptForItsOwnPrompt) {
    EXPECT_EQ(SendMessage(window, WM_NCACTIVATE, 0, 0), 0) << "refuses to look inactive";
    unlockInProgress = 1;
    EXPECT_NE(SendMessage(window, WM_NCACTIVATE, 0, 0), 0) << "lets the prompt look active";
    unlockInProgress = 0;
}

TEST_F(DefaultSaverProcTest, OtherMessagesReachTheDefaultProcedure) {
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 3);  // the window's title "abc"
    EXPECT_EQ(Send(WM_NCACTIVATE, 1), 1);
}

TEST_F(DefaultSaverProcTest, DestroyEndsTheLoopWithZero) {
    Send(WM_DESTROY);
    MSG quit;
    ASSERT_TRUE(TakeMessage(HWND(), WM_QUIT, &quit));
    EXPECT_EQ(quit.wParam, 0);
}

TEST_F(DefaultSaverProcTest, SetCursorLeavesTheCursorHidden) {
    SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
    Send(WM_SETCURSOR, window.Word());
    EXPECT_FALSE(SetCursor(HCURSOR()));  // the cursor in force was none
}

// --- the movement test -----------------------------------------------------

TEST_F(DefaultSaverProcTest, FirstMovementOnlyRecords) {
    SetCursorPos(600, 400);  // far from anywhere the cursor has been
    EXPECT_EQ(Send(WM_MOUSEMOVE), DefWindowProc(window, WM_MOUSEMOVE, 0, 0));
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(cursorBaselineSet, 1);
    EXPECT_EQ(cursorBaseline.x, 600);
    EXPECT_EQ(cursorBaseline.y, 400);
}

TEST_F(DefaultSaverProcTest, ThresholdIsMoreThanThreePixels) {
    struct Offset {
        int dx, dy;
        bool gate;
    };
    const Offset offsets[] = {
        {3, 0, false},  {0, -3, false}, {2, 1, false}, {-1, -2, false}, {1, 1, false},
        {4, 0, true},   {2, 2, true},   {-2, -2, true}, {0, -4, true},  {-3, 1, true},
    };
    for (const Offset& offset : offsets) {
        cursorBaselineSet = 0;
        unlockInProgress = 0;
        MoveTo(100, 100);
        MoveTo(100 + offset.dx, 100 + offset.dy);
        EXPECT_EQ(ClosePosted(), offset.gate) << offset.dx << "," << offset.dy;
    }
}

TEST_F(DefaultSaverProcTest, SlowDriftIsMeasuredFromTheFirstPosition) {
    MoveTo(100, 100);
    for (int x = 101; x <= 103; ++x) {
        MoveTo(x, 100);
        EXPECT_FALSE(ClosePosted()) << "at distance " << x - 100;
    }
    MoveTo(104, 100);
    EXPECT_TRUE(ClosePosted());
    EXPECT_EQ(cursorBaseline.x, 100);
}

TEST_F(DefaultSaverProcTest, LossOfActivationTakesTheMovementTest) {
    SetCursorPos(100, 100);
    Send(WM_ACTIVATEAPP, 0);  // before any movement: only records
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(cursorBaselineSet, 1);
    SetCursorPos(102, 101);
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(ClosePosted());
    SetCursorPos(102, 102);
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_TRUE(ClosePosted());
}

// --- the cursor nudge ----------------------------------------------------------

TEST_F(DefaultSaverProcTest, ButtonNudgesTheCursorRightAndUp) {
    for (UINT button : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        unlockInProgress = 0;
        SetCursorPos(100, 200);
        Send(button);
        EXPECT_EQ(Cursor().x, 101) << button;
        EXPECT_EQ(Cursor().y, 199) << button;
    }
}

TEST_F(DefaultSaverProcTest, NudgeBlockedInTheCornerGoesLeftAndUp) {
    SetCursorPos(639, 479);  // bottom-right corner of the 640 x 480 screen
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(Cursor().x, 638);
    EXPECT_EQ(Cursor().y, 478);
}

TEST_F(DefaultSaverProcTest, NudgeBlockedOneWayStillAimsRight) {
    SetCursorPos(639, 100);  // right edge: only x is blocked
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(Cursor().x, 639);
    EXPECT_EQ(Cursor().y, 99);
}

TEST_F(DefaultSaverProcTest, NudgeHappensAlsoDuringTheGate) {
    unlockInProgress = 1;
    SetCursorPos(100, 200);
    EXPECT_EQ(Send(WM_RBUTTONDOWN), 0);
    EXPECT_EQ(Cursor().x, 101);
    EXPECT_EQ(Cursor().y, 199);
}

// --- the gate --------------------------------------------------------------

TEST_F(DefaultSaverProcTest, WithoutProtectionAKeyEndsTheLoopWithZero) {
    headless::QueueKeyPress('A', 'a');
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(msg.wParam, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(unlockInProgress, 1);  // stays set while the window closes
}

TEST_F(DefaultSaverProcTest, AfterAnAgreeingGateLaterInputGetsZero) {
    Send(WM_KEYDOWN, 'A');
    ASSERT_TRUE(ClosePosted());
    EXPECT_EQ(Send(WM_KEYDOWN, 'B'), 0);
    EXPECT_EQ(Send(WM_LBUTTONDOWN), 0);
    EXPECT_FALSE(ClosePosted());
}

TEST_F(DefaultSaverProcTest, FailedGateByMouseClearsTheBaseline) {
    SetProtection(1);
    headless::FailOperation(headless::Operation::DialogBox, 1, true);
    MoveTo(100, 100);
    MoveTo(110, 100);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(unlockInProgress, 0);
    EXPECT_EQ(cursorBaselineSet, 0);
    MoveTo(300, 300);  // only records the new position
    EXPECT_EQ(cursorBaselineSet, 1);
    EXPECT_EQ(cursorBaseline.x, 300);
    EXPECT_EQ(cursorBaseline.y, 300);
}

TEST_F(DefaultSaverProcTest, FailedGateByKeyOrButtonKeepsTheBaseline) {
    SetProtection(1);
    headless::FailOperation(headless::Operation::DialogBox, 1, true);
    MoveTo(100, 100);
    // a child keeps the activation where it is and takes only the focus
    HWND child = CreatePlainWindow(instance, "", WS_CHILD | WS_VISIBLE, window, 1);
    for (UINT message : {WM_KEYDOWN, WM_LBUTTONDOWN}) {
        SetFocus(child);
        ASSERT_EQ(GetFocus(), child);
        Send(message);
        EXPECT_FALSE(ClosePosted());
        EXPECT_EQ(unlockInProgress, 0);
        EXPECT_EQ(GetFocus(), window) << "focus back to the saver window";
        EXPECT_EQ(cursorBaselineSet, 1);
        EXPECT_EQ(cursorBaseline.x, 100);
        EXPECT_EQ(cursorBaseline.y, 100);
    }
}

TEST_F(DefaultSaverProcTest, FailedProcedureInstanceFailsTheGate) {
    SetProtection(1);
    headless::FailOperation(headless::Operation::MakeProcInstance);
    Send(WM_KEYDOWN, 'A');
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(unlockInProgress, 0);
    EXPECT_EQ(headless::Counts().procInstances, 0);
}

// The real unlock prompt: keys that reach the saver window while it is open
// get 0 and open no second prompt; Cancel leaves the saver running.
TEST_F(DefaultSaverProcTest, ProtectedGateRunsThePromptOnce) {
    SetProtection(1);
    int idleCalls = 0;
    LRESULT keyDuringPrompt = -1;
    HWND prompt;
    headless::SetIdleHandler([&] {
        if (++idleCalls > 1) return false;  // a second prompt would idle again
        prompt = GetActiveWindow();
        keyDuringPrompt = SendMessage(window, WM_KEYDOWN, 'B', 0);
        headless::QueueKeyPress(VK_ESCAPE);
        return true;
    });
    EXPECT_EQ(Send(WM_KEYDOWN, 'A'), DefWindowProc(window, WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(idleCalls, 1);
    EXPECT_NE(prompt, window);
    EXPECT_EQ(keyDuringPrompt, 0);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(unlockInProgress, 0);
    EXPECT_EQ(headless::Counts().procInstances, 0);
}

TEST_F(DefaultSaverProcTest, RightPasswordClosesTheSaver) {
    // "kiC" is the stored form of the password "abc"
    WriteControlIni("[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n");
    bool typed = false;
    headless::SetIdleHandler([&] {
        if (typed) return false;
        typed = true;
        headless::QueueText("abc");
        headless::QueueKeyPress(VK_RETURN);
        return true;
    });
    Send(WM_LBUTTONDOWN);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(ClosePosted());
    EXPECT_EQ(unlockInProgress, 1);
}

// --- AskUnlock ---------------------------------------------------------------

TEST_F(DefaultSaverProcTest, AskUnlockReadsTheFileAfreshEachTime) {
    headless::FailOperation(headless::Operation::DialogBox, 1, true);
    passwordProtected = 1;  // the value loaded at creation does not count
    EXPECT_TRUE(AskUnlock(window));  // no control.ini at all
    SetProtection(1);
    EXPECT_FALSE(AskUnlock(window));
    SetProtection(0);
    EXPECT_TRUE(AskUnlock(window));
    SetProtection(7);  // any nonzero number is on
    EXPECT_FALSE(AskUnlock(window));
    EXPECT_EQ(headless::Counts().procInstances, 0);
}

TEST_F(DefaultSaverProcTest, AskUnlockKeepsWhatWasReadAtStartWhileTheFileCannotBeRead) {
    headless::FailOperation(headless::Operation::DialogBox, 1, true);
    SetProtection(1);
    LoadSettings();
    RememberLockSettings();
    std::filesystem::remove(configDir + "/control.ini");
    EXPECT_FALSE(AskUnlock(window));
    std::filesystem::create_directory(configDir + "/control.ini");
    EXPECT_FALSE(AskUnlock(window));
}

// During the wait after a wrong password (its notice could not be shown, or
// the module started again in the middle of it and carried the wait), a key
// brings the notice for the rest of the wait: never the prompt, and never
// nothing on the screen.
TEST_F(DefaultSaverProcTest, AskUnlockShowsTheNoticeUntilTheRetryDelayHasPassed) {
    SetProtection(1);
    RecordWrongAttempt();
    int notices = 0, prompts = 0;
    headless::SetIdleHandler([&] {
        ++(noticeOpen != 0 ? notices : prompts);
        return false;  // the box ends without an answer
    });
    // each box ended by the quit that ends the innermost loop, which is
    // left in the queue for the loop outside
    const auto ask = [&] {
        const BOOL opened = AskUnlock(window);
        MSG quit;
        while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return opened;
    };
    EXPECT_FALSE(ask());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(prompts, 0);
    headless::FailOperation(headless::Operation::DialogBox);
    EXPECT_FALSE(ask()) << "a notice that cannot be shown opens nothing";
    headless::ClearFailures();
    headless::AdvanceClock(RetryDelay() - 1);
    EXPECT_FALSE(ask());
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(prompts, 0);
    headless::AdvanceClock(1);
    EXPECT_FALSE(ask());
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(prompts, 1);
}

}  // namespace
