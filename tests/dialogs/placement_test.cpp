// Where a dialog opens on two monitors, with no window manager to place it:
// on the primary one, the platform's screen, wherever its owner is.
#include "dialog_fixture.h"
#include "resources/resource_ids.h"

namespace {

using PlacementTest = DialogTest;

TEST_F(PlacementTest, ConfigurationDialogOpensOnThePrimaryMonitor) {
    // The second monitor is 800 by 600 and lies left of the primary one, so its x runs from -800
    // to 0; the middle rectangle bounds both.
    headless::SetScreenLayout({{640, 480}, {-800, 0, 640, 600}, {{0, 0, 640, 480}, {-800, 0, 0, 600}}});
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "Owner";
    RegisterClass(&windowClass);
    struct Case {
        const char* what;
        RECT owner;  // empty: none
    };
    const Case cases[] = {
        {"no owner", {}},
        {"owner on the other monitor", {-700, 300, -400, 500}},
        {"owner across the seam", {-100, 100, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = nullptr;
        // The empty rectangle has right equal to left, so that case keeps a null owner. The others
        // turn edges into a size: -700 to -400 gives a width of 300.
        if (c.owner.right > c.owner.left) {
            owner = CreateWindow("Owner", "Owner", WS_POPUP | WS_VISIBLE, c.owner.left, c.owner.top,
                                 c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr,
                                 nullptr, nullptr, 0);
        }
        Run(IDD_CONFIGURE, {[] {
                RECT r;
                GetWindowRect(dialog, &r);
                // The monitors meet at x = 0, so a dialog reaching onto the other one has a
                // negative left edge. Right and bottom are exclusive: 640 and 480 still fit.
                EXPECT_GE(r.left, 0);
                EXPECT_GE(r.top, 0);
                EXPECT_LE(r.right, 640);
                EXPECT_LE(r.bottom, 480);
                Press(VK_ESCAPE);
            }},
            owner);
        if (owner) DestroyWindow(owner);
    }
}

}  // namespace
