// Message boxes, recorded and answered at once by default, or run as real
// modal boxes.
#include <deque>
#include <memory>

#include "dialog_fixture.h"

namespace {

// Checks message boxes in two modes: recorded and answered without a window, or shown as real
// modal boxes. In the second mode MessageBox blocks, so the tests hand their steps to RunBox,
// which runs them from the idle handler while the box is open. The steps must send the input that
// closes the box, or MessageBox does not return.
constexpr int kIconControl = 20;

// Runs MessageBox with steps that see the box as the active window.
int RunBox(HWND owner, const char* text, UINT type, std::vector<std::function<void(HWND)>> steps) {
    // Shared between the handler, which pops from it, and this function, which checks at the end
    // that it is empty.
    auto queue = std::make_shared<std::deque<std::function<void(HWND)>>>(steps.begin(), steps.end());
    headless::SetIdleHandler([queue] {
        if (queue->empty()) return false;
        auto step = queue->front();
        // Removed before it runs, so a step that re-enters the idle handler goes on to the next
        // step and does not repeat itself.
        queue->pop_front();
        step(GetActiveWindow());
        return true;
    });
    int result = MessageBox(owner, text, "Caption", type);
    headless::SetIdleHandler(nullptr);
    // Steps left over mean that the box closed too early and some checks were skipped.
    EXPECT_TRUE(queue->empty());
    return result;
}

}  // namespace

using MessageBoxTest = DialogTest;

TEST_F(MessageBoxTest, HeadlessBoxesAreRecordedAndAnsweredAtOnce) {
    HWND owner = nullptr;
    EXPECT_EQ(MessageBox(owner, "Text", "Caption", MB_OKCANCEL | MB_ICONHAND), IDOK);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Text");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Caption");
    EXPECT_EQ(headless::MessageBoxes()[0].type, MB_OKCANCEL | MB_ICONHAND);
    // No window may have been created for a box that is answered at once.
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(MessageBoxTest, InteractiveBoxAnswersEnterEscAndClicks) {
    headless::SetMessageBoxesInteractive(true);
    struct Case {
        UINT type;
        int key;  // 0: click Cancel
        int answer;
    };
    // The last row is the special one: a box with just an OK button has nothing to cancel, so Esc
    // answers IDOK.
    const Case cases[] = {{MB_OKCANCEL, VK_RETURN, IDOK},
                          {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
                          {MB_OKCANCEL, 0, IDCANCEL},
                          {MB_OK, VK_RETURN, IDOK},
                          {MB_OK, VK_ESCAPE, IDOK}};
    for (const Case& c : cases) {
        int result = RunBox(nullptr, "Question?", c.type, {[&](HWND box) {
            // A failed assertion leaves this step, not the whole test.
            ASSERT_TRUE(box);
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
    // Interactive boxes are recorded too: five cases give five records.
    EXPECT_EQ(headless::MessageBoxes().size(), std::size(cases));
    EXPECT_EQ(headless::Counts().windows, 0);
}

TEST_F(MessageBoxTest, InteractiveBoxIsCentredWithIconAndWrappedText) {
    headless::SetMessageBoxesInteractive(true);
    std::string longText(400, 'x');
    // Puts a space at 5, 11, 17 and so on, giving words of five letters between which the text can
    // wrap.
    for (std::size_t i = 5; i < longText.size(); i += 6) longText[i] = ' ';
    RunBox(nullptr, ("First line\n" + longText).c_str(), MB_OK | MB_ICONHAND, {[&](HWND box) {
        RECT r;
        GetWindowRect(box, &r);
        // 320 and 240 are the middle of a 640 x 480 screen; the tolerance of 1 absorbs the
        // rounding when odd sums are halved.
        EXPECT_NEAR((r.left + r.right) / 2, 320, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, 240, 1);
        EXPECT_LT(r.right - r.left, 640) << "long text is wrapped";
        // Without an icon control this compares 0 with the icon's handle, so a missing icon shows
        // up as a mismatch.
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

TEST_F(MessageBoxTest, InteractiveBoxDisablesItsOwner) {
    headless::SetMessageBoxesInteractive(true);
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "Owner";
    RegisterClass(&windowClass);
    HWND owner = CreateWindow("Owner", "Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10,
                              200, 100, nullptr, nullptr, nullptr, 0);
    // Made active first, so the last checks can tell that activation came back to it from the box.
    SetActiveWindow(owner);
    int result = RunBox(owner, "Owned", MB_OK, {[&](HWND box) {
        EXPECT_NE(box, owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        Press(VK_ESCAPE);
    }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].owner, owner);
}
