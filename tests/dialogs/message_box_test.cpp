// Message boxes, recorded and answered at once by default, or run as real
// modal boxes; and WinHelp, which has no engine to start here.
#include <deque>
#include <memory>

#include "dialog_fixture.h"

namespace {

// Id of the control that shows the icon; a box without an icon type has no such control.
constexpr int kIconControl = 20;

// Runs MessageBox with steps that see the box as the active window.
int RunBox(HWND owner, const char* text, UINT type, std::vector<std::function<void(HWND)>> steps) {
    // The handler and this function share one queue, so what the box left undone can still be
    // checked after MessageBox returns.
    auto queue = std::make_shared<std::deque<std::function<void(HWND)>>>(steps.begin(), steps.end());
    headless::SetIdleHandler([queue] {
        if (queue->empty()) return false;
        auto step = queue->front();
        queue->pop_front();
        // The box does not exist until MessageBox runs, so each step gets the window that is
        // active at that moment.
        step(GetActiveWindow());
        return true;
    });
    int result = MessageBox(owner, text, "Caption", type);
    headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(queue->empty());
    return result;
}

}  // namespace

using MessageBoxTest = DialogTest;

TEST_F(MessageBoxTest, HeadlessBoxesAreRecordedAndAnsweredAtOnce) {
    HWND owner = nullptr;
    // Without the interactive mode the call returns at once. A box with OK and Cancel is answered
    // with IDOK, although no input was given.
    EXPECT_EQ(MessageBox(owner, "Text", "Caption", MB_OKCANCEL | MB_ICONHAND), IDOK);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Text");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Caption");
    EXPECT_EQ(headless::MessageBoxes()[0].type, MB_OKCANCEL | MB_ICONHAND);
    // The count shows that no window was created for the box, or at least that none is left.
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(MessageBoxTest, InteractiveBoxAnswersEnterEscAndClicks) {
    headless::SetMessageBoxesInteractive(true);
    struct Case {
        UINT type;
        int key;  // 0: click Cancel
        int answer;
    };
    // A box with only OK has no Cancel button, yet Esc must still close it, and the answer is then
    // IDOK.
    const Case cases[] = {{MB_OKCANCEL, VK_RETURN, IDOK},
                          {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
                          {MB_OKCANCEL, 0, IDCANCEL},
                          {MB_OK, VK_RETURN, IDOK},
                          {MB_OK, VK_ESCAPE, IDOK}};
    for (const Case& c : cases) {
        int result = RunBox(nullptr, "Question?", c.type, {[&](HWND box) {
            ASSERT_TRUE(box);
            // The Cancel button has to be there exactly when the type asks for it.
            EXPECT_EQ(GetDlgItem(box, IDCANCEL) != nullptr, c.type == MB_OKCANCEL);
            if (c.key) {
                Press(c.key);
            } else {
                RECT r;
                GetWindowRect(GetDlgItem(box, IDCANCEL), &r);
                headless::QueueClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            }
        }});
        EXPECT_EQ(result, c.answer) << "type " << c.type << " key " << c.key;
    }
    // Interactive boxes are recorded as well, one for each of the cases, and no window of theirs
    // may be left behind.
    EXPECT_EQ(headless::MessageBoxes().size(), std::size(cases));
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(MessageBoxTest, InteractiveBoxIsCentredWithIconAndWrappedText) {
    headless::SetMessageBoxesInteractive(true);
    std::string longText(400, 'x');
    // Puts a blank at index 5, 11, 17 and so on, which gives words of five letters. The text can
    // then be wrapped at a blank; without them it would be one word of 400 letters.
    for (std::size_t i = 5; i < longText.size(); i += 6) longText[i] = ' ';
    RunBox(nullptr, ("First line\n" + longText).c_str(), MB_OK | MB_ICONHAND, {[&](HWND box) {
        RECT r;
        GetWindowRect(box, &r);
        // Half of 640 x 480 is 320, 240. One pixel either way is allowed because halving an odd
        // size rounds.
        EXPECT_NEAR((r.left + r.right) / 2, 320, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, 240, 1);
        EXPECT_LT(r.right - r.left, 640) << "long text is wrapped";
        // A missing icon control gives 0 here, so the comparison with the icon's handle fails
        // instead of a message going to a control that is not there.
        EXPECT_EQ(GetDlgItem(box, kIconControl) ? SendDlgItemMessage(box, kIconControl, STM_GETICON, 0, 0) : 0,
                  LoadIcon(nullptr, IDI_HAND).Word());
        EXPECT_EQ(GetFocus(), GetDlgItem(box, IDOK));
        Press(VK_RETURN);
    }});
    RunBox(nullptr, "No icon", MB_OK, {[&](HWND box) {
        EXPECT_FALSE(GetDlgItem(box, kIconControl));
        Press(VK_RETURN);
    }});
}

// On two monitors (the primary 640 x 480, another 800 x 600 to its left) a
// box is centred on its owner and kept on the owner's monitor; without an
// owner, or owned by the saver window that covers both, on the primary.
TEST_F(MessageBoxTest, InteractiveBoxIsCentredOnItsOwnersMonitor) {
    // The layout gives the size of the primary monitor, the rectangle round both monitors and then
    // each monitor by itself. The second lies left of the origin, so its x coordinates are
    // negative.
    headless::SetScreenLayout({{640, 480}, {-800, 0, 640, 600}, {{0, 0, 640, 480}, {-800, 0, 0, 600}}});
    headless::SetMessageBoxesInteractive(true);
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "Owner";
    RegisterClass(&windowClass);
    struct Case {
        const char* what;
        RECT owner;        // empty: none
        bool saver;
        // The middle is worked out from the owner: for -600 to -300 and 250 to 350 it is -450,
        // 300. The owner at the seam has 250 of its 300 pixels on the left monitor and its middle
        // at x = -100. A wide box centred there would cross the seam and has to be moved left, so
        // only its height and monitor are checked.
        int centreX, centreY;  // where the box's middle should be; centreX 0: anywhere
        RECT monitor;      // where the whole box should be
    };
    const Case cases[] = {
        {"no owner", {}, false, 320, 240, {0, 0, 640, 480}},
        {"owner on the primary", {300, 200, 500, 300}, false, 400, 250, {0, 0, 640, 480}},
        {"owner on the other monitor", {-600, 250, -300, 350}, false, -450, 300, {-800, 0, 0, 600}},
        {"owner at the seam, mostly on the other monitor", {-250, 100, 50, 200}, false, 0, 150,
         {-800, 0, 0, 600}},
        {"owned by the saver", {}, true, 320, 240, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = nullptr;
        if (c.saver) {
            owner = CreateWindowEx(WS_EX_TOPMOST, "Owner", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                   nullptr, nullptr, nullptr, 0);
        } else if (c.owner.right > c.owner.left) {
            owner = CreateWindow("Owner", "Owner", WS_POPUP | WS_VISIBLE, c.owner.left, c.owner.top,
                                 c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr,
                                 nullptr, nullptr, 0);
        }
        RunBox(owner, "Somewhere", MB_OK, {[&](HWND box) {
            RECT r;
            GetWindowRect(box, &r);
            // All four edges are checked, because a box with the right middle could still reach
            // over onto the other monitor.
            EXPECT_GE(r.left, c.monitor.left);
            EXPECT_GE(r.top, c.monitor.top);
            EXPECT_LE(r.right, c.monitor.right);
            EXPECT_LE(r.bottom, c.monitor.bottom);
            if (c.centreX != 0) {
                EXPECT_NEAR((r.left + r.right) / 2, c.centreX, 1);
            }
            EXPECT_NEAR((r.top + r.bottom) / 2, c.centreY, 1);
            Press(VK_RETURN);
        }});
        // The owner outlives the box and would still be on the screen, and perhaps active, when
        // the next case runs.
        if (owner) DestroyWindow(owner);
    }
}

TEST_F(MessageBoxTest, InteractiveBoxDisablesItsOwner) {
    headless::SetMessageBoxesInteractive(true);
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "Owner";
    RegisterClass(&windowClass);
    HWND owner = CreateWindow("Owner", "Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10,
                              200, 100, nullptr, nullptr, nullptr, 0);
    // The owner is made active first, so that the check after the box can tell whether the
    // activation came back to it.
    SetActiveWindow(owner);
    int result = RunBox(owner, "Owned", MB_OK, {[&](HWND box) {
        EXPECT_NE(box, owner);
        // While the box is up, its owner must take no input. This can only be seen from inside a
        // step, since the owner is enabled again by the time MessageBox returns.
        EXPECT_FALSE(IsWindowEnabled(owner));
        Press(VK_ESCAPE);
    }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].owner, owner);
}

TEST_F(MessageBoxTest, WinHelpStartsNothingAndIsRecorded) {
    // Just a number to recognise in the record; no window is created for it.
    HWND window = HWND::FromWord(42);
    EXPECT_EQ(WinHelp(window, "control.hlp", HELP_CONTEXT, 9000), 0);
    // The request to quit is recorded like the one for a topic, in the order of the calls, and
    // both return 0.
    EXPECT_EQ(WinHelp(window, "control.hlp", HELP_QUIT, 0), 0);
    ASSERT_EQ(headless::HelpRequests().size(), 2u);
    EXPECT_EQ(headless::HelpRequests()[0].window, window);
    EXPECT_EQ(headless::HelpRequests()[0].file, "control.hlp");
    EXPECT_EQ(headless::HelpRequests()[0].command, HELP_CONTEXT);
    EXPECT_EQ(headless::HelpRequests()[0].data, 9000u);
    EXPECT_EQ(headless::HelpRequests()[1].command, HELP_QUIT);
    // Reset has to empty the list. SetUp relies on it, since requests left from one test would
    // spoil the counts of the next.
    headless::Reset();
    EXPECT_TRUE(headless::HelpRequests().empty());
}
