// WinHelp and the help window, on the headless backend (no window manager:
// the window draws its own frame).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/constants.h"
#include "platform/core/help/help_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/headless/headless.h"
#include "platform/user.h"

namespace {

// Opens help through WinHelp, drives the window with queued keys, clicks, drags and resizes, and
// judges the outcome from its pixels. Queued input has no effect until Pump dispatches it, so
// checks come after a Pump. The topic's title serves as the mark for the scroll position: its 23
// visible letters give 23 runs of ink in a fixed row while the text stands at its top. Another
// count there means that the text has moved.
constexpr std::uint32_t kInk = 0x000000;

class HelpWindowTest : public ::testing::Test {
protected:
    // The backend's state is shared by the whole process, so it is reset both before and after a
    // test.
    void SetUp() override { headless::Reset(ProgramModule()); }
    void TearDown() override { headless::Reset(ProgramModule()); }

    // Dispatches what there is; the backend hands over one queued input per
    // look, and an input that becomes no message (a drag) leaves none.
    static void Pump() {
        MSG msg;
        // The count is of empty looks in total and does not start again when a message arrives;
        // the loop ends after 50 of them.
        for (int idle = 0; idle < 50;) {
            if (!PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
                ++idle;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    static HWND Open() {
        // An EXPECT, because gtest's ASSERT macros can only be used in functions that return void.
        EXPECT_EQ(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000), 1);
        // Lets the new window handle its waiting messages, painting among them, before a test
        // reads its pixels.
        Pump();
        return platform::HelpWindow();
    }
    static std::string Title(HWND window) {
        char buffer[64] = {};
        GetWindowText(window, buffer, sizeof buffer);
        return buffer;
    }
    // The client area's pixels, row by row.
    static std::vector<std::uint32_t> ClientPixels(HWND window, int* width, int* height) {
        int outerWidth = 0, outerHeight = 0;
        std::vector<std::uint32_t> outer = headless::WindowPixels(window, &outerWidth, &outerHeight);
        RECT bounds, client;
        GetWindowRect(window, &bounds);
        GetClientRect(window, &client);
        POINT origin;
        ClientToScreen(window, &origin);
        // The offset of the client area inside the window's own pixel block, which also holds the
        // frame and caption. Both corners are in screen coordinates, so their difference is the
        // offset.
        const int left = origin.x - bounds.left, top = origin.y - bounds.top;
        *width = client.right;
        *height = client.bottom;
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < *height; ++y)
            for (int x = 0; x < *width; ++x)
                pixels.push_back(outer[static_cast<std::size_t>((top + y) * outerWidth + left + x)]);
        return pixels;
    }
    // How many separate runs of ink a row of the client area has: one for
    // each character the headless backend drew there.
    static int InkRunsInRow(HWND window, int row) {
        // The row has to lie inside the client area, as the index below is not checked. Letters
        // whose ink touches in this row would count as one run.
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = ClientPixels(window, &width, &height);
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < width - 16; ++x) {  // the scroll bar is not text
            bool ink = pixels[static_cast<std::size_t>(row * width + x)] == kInk;
            if (ink && !inRun) ++runs;
            inRun = ink;
        }
        return runs;
    }
};

struct Request {
    const char* file;
    UINT command;
    DWORD data;
    // What WinHelp returns; the next field says whether a visible help window exists afterwards.
    BOOL result;
    bool windowOpen;
};

TEST_F(HelpWindowTest, WinHelpShowsOnlyTopicsThatExist) {
    // The first three rows name the same file in different case and with a directory, and all of
    // them open it.
    const Request requests[] = {
        {"control.hlp", HELP_CONTEXT, 9000, 1, true},
        {"CONTROL.HLP", HELP_CONTEXT, 9000, 1, true},
        {"C:\\WINDOWS\\CONTROL.HLP", HELP_CONTEXT, 9000, 1, true},
        {"control.hlp", HELP_CONTEXT, 9001, 0, false},
        {"control.hlp", HELP_CONTEXT, 0, 0, false},
        {"missing.hlp", HELP_CONTEXT, 9000, 0, false},
        {"", HELP_CONTEXT, 9000, 0, false},
        {nullptr, HELP_CONTEXT, 9000, 0, false},
        {"control.hlp", 0x0099, 9000, 0, false},  // a command this engine does not know
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(std::string(r.file ? r.file : "(null)") + " " + std::to_string(r.data));
        // Without a reset for each row, a window opened by one request would still be there for
        // the next, and the recorded requests would add up.
        headless::Reset(ProgramModule());
        HWND owner = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, HWND(), HMENU(),
                                  HINSTANCE(), 0);
        EXPECT_EQ(WinHelp(owner, r.file, r.command, r.data), r.result);
        HWND help = platform::HelpWindow();
        // The handle is tested first, so IsWindowVisible is asked only about a window that exists.
        EXPECT_EQ(static_cast<bool>(help) && IsWindowVisible(help), r.windowOpen);
        if (r.windowOpen) {
            EXPECT_EQ(Title(help), "Scurrimps Help");
            EXPECT_EQ(GetActiveWindow(), help);
            EXPECT_NE(GetWindowLong(help, GWL_STYLE) & static_cast<LONG>(WS_THICKFRAME), 0) << "resizable";
        }
        // A request is recorded whether or not it succeeds; a null file name is recorded as an
        // empty one.
        ASSERT_EQ(headless::HelpRequests().size(), 1u);
        const headless::HelpRequest& recorded = headless::HelpRequests()[0];
        EXPECT_EQ(recorded.window, owner);
        EXPECT_EQ(recorded.file, r.file ? r.file : "");
        EXPECT_EQ(recorded.command, r.command);
        EXPECT_EQ(recorded.data, r.data);
        EXPECT_EQ(recorded.result, r.result);
    }
}

TEST_F(HelpWindowTest, HelpQuitClosesTheWindowAndAnswersSuccess) {
    HWND help = Open();
    ASSERT_TRUE(IsWindow(help));
    EXPECT_EQ(WinHelp(HWND(), "control.hlp", HELP_QUIT, 0), 1);
    // No Pump comes before this check: the window is gone by the time WinHelp returns.
    EXPECT_FALSE(IsWindow(help));
    EXPECT_FALSE(platform::HelpWindow());
    // Nothing open: still nothing to fail at.
    EXPECT_EQ(WinHelp(HWND(), "control.hlp", HELP_QUIT, 0), 1);
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(HelpWindowTest, ASecondRequestReusesTheOpenWindow) {
    HWND help = Open();
    EXPECT_EQ(Open(), help);
    EXPECT_TRUE(IsWindow(help));
}

TEST_F(HelpWindowTest, TheTopicsTitleIsDrawnAtTheTop) {
    HWND help = Open();
    // "The screen-saver password": 25 characters, 2 of them blanks; the
    // title's line starts at the 10-pixel margin.
    EXPECT_EQ(InkRunsInRow(help, 10 + 5), 23);
}

TEST_F(HelpWindowTest, KeysScrollTheTextAndEscCloses) {
    HWND help = Open();
    const int titleRow = 10 + 5;
    ASSERT_EQ(InkRunsInRow(help, titleRow), 23);
    headless::QueueKeyPress(VK_END);
    Pump();
    // At the end of the topic another line stands in the title's row, with a different number of
    // letters.
    EXPECT_NE(InkRunsInRow(help, titleRow), 23) << "the end of the topic is shown";
    headless::QueueKeyPress(VK_HOME);
    Pump();
    EXPECT_EQ(InkRunsInRow(help, titleRow), 23);
    headless::QueueKeyPress(VK_NEXT);
    Pump();
    EXPECT_NE(InkRunsInRow(help, titleRow), 23);
    // One step up and one down; the check after them is only that neither key closes the window.
    headless::QueueKeyPress(VK_UP);
    headless::QueueKeyPress(VK_DOWN);
    Pump();
    EXPECT_TRUE(IsWindow(help));
    headless::QueueKeyPress(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(IsWindow(help));
}

TEST_F(HelpWindowTest, TheScrollBarsArrowsScrollByALine) {
    HWND help = Open();
    RECT client;
    GetClientRect(help, &client);
    // The bar is 16 pixels wide, so 8 in from the right and bottom edges is the middle of the
    // lower arrow.
    POINT down{static_cast<std::int16_t>(client.right - 8), static_cast<std::int16_t>(client.bottom - 8)};
    // Clicks are queued in screen coordinates, while the point was worked out in the client area.
    ClientToScreen(help, &down);
    headless::QueueClick(down.x, down.y);
    Pump();
    // One line down: the title's row now shows the line below it.
    EXPECT_NE(InkRunsInRow(help, 10 + 5), 23);
    POINT up{static_cast<std::int16_t>(client.right - 8), 8};
    ClientToScreen(help, &up);
    headless::QueueClick(up.x, up.y);
    Pump();
    EXPECT_EQ(InkRunsInRow(help, 10 + 5), 23);
}

TEST_F(HelpWindowTest, TheControlMenuBoxCloses) {
    HWND help = Open();
    RECT bounds;
    GetWindowRect(help, &bounds);
    platform::Rect box = platform::CaptionMenuBoxOf(help);
    ASSERT_GT(box.Width(), 0);
    headless::QueueClick(bounds.left + (box.left + box.right) / 2, bounds.top + (box.top + box.bottom) / 2);
    Pump();
    EXPECT_FALSE(IsWindow(help));
}

TEST_F(HelpWindowTest, AWindowManagersResizeLaysTheTextOutAgain) {
    HWND help = Open();
    // The size is that of the whole window, frame included, as the bounds below confirm.
    headless::QueueResize(help, 300, 500);
    Pump();
    RECT bounds;
    GetWindowRect(help, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 300);
    EXPECT_EQ(bounds.bottom - bounds.top, 500);
    EXPECT_EQ(InkRunsInRow(help, 10 + 5), 23) << "the title still fits on its line";
}

TEST_F(HelpWindowTest, ItsOwnBorderResizesIt) {
    HWND help = Open();
    RECT before;
    GetWindowRect(help, &before);
    // The bottom right corner, dragged 60 pixels right and 40 down.
    const int x = before.right - 2, y = before.bottom - 2;
    // Two pixels inside the outer edges, which puts the press on the border's corner.
    headless::QueueButton(1, true, x, y);
    headless::QueueMotion(x + 30, y + 20);
    // Positions are absolute, so the second motion replaces the first: the window grows by 60 and
    // 40, not by 90 and 60.
    headless::QueueMotion(x + 60, y + 40);
    headless::QueueButton(1, false, x + 60, y + 40);
    Pump();
    RECT after;
    GetWindowRect(help, &after);
    // Dragging this corner leaves the opposite one where it was.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right + 60);
    EXPECT_EQ(after.bottom, before.bottom + 40);
    EXPECT_EQ(InkRunsInRow(help, 10 + 5), 23);
}

}  // namespace
