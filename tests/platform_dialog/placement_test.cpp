// Where dialogs open on two monitors, the primary 640 x 480 and another
// 800 x 600 to its left, with no window manager to place them.
#include "dialog_fixture.h"
#include "resources/resource_ids.h"

namespace {

class PlacementTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        headless::SetScreenLayout(
            {{640, 480}, {-800, 0, 640, 600}, {{0, 0, 640, 480}, {-800, 0, 0, 600}}});
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = "Owner";
        RegisterClass(&windowClass);
    }

    // A window at r; none for an empty r. Topmost over the primary monitor,
    // it is a saver window, which covers both.
    static HWND OwnerAt(const RECT& r, DWORD exStyle = 0) {
        if (r.right <= r.left) return nullptr;
        return CreateWindowEx(exStyle, "Owner", "Owner", WS_POPUP | WS_VISIBLE, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, 0);
    }

    // The window rectangle of the box that MessageBox shows; Enter closes it.
    static RECT BoxRect(HWND owner) {
        headless::SetMessageBoxesInteractive(true);
        RECT rect{};
        bool seen = false;
        headless::SetIdleHandler([&] {
            if (seen) return false;
            seen = true;
            GetWindowRect(GetActiveWindow(), &rect);
            Press(VK_RETURN);
            return true;
        });
        MessageBox(owner, "Somewhere", "Caption", MB_OK);
        headless::SetIdleHandler(nullptr);
        EXPECT_TRUE(seen);
        return rect;
    }
};

void ExpectWithin(const RECT& r, const RECT& area) {
    EXPECT_GE(r.left, area.left);
    EXPECT_GE(r.top, area.top);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
}

constexpr RECT kPrimary{0, 0, 640, 480};
constexpr RECT kOther{-800, 0, 0, 600};

// The settings dialog opens on the primary monitor wherever its owner is.
TEST_F(PlacementTest, ConfigurationDialogOpensOnThePrimaryMonitor) {
    const RECT owners[] = {{}, {-700, 300, -400, 500}, {-100, 100, 100, 200}};
    for (const RECT& place : owners) {
        SCOPED_TRACE(place.left);
        HWND owner = OwnerAt(place);
        Run(IDD_CONFIGURE, {[] {
                RECT r;
                GetWindowRect(dialog, &r);
                ExpectWithin(r, kPrimary);
                Press(VK_ESCAPE);
            }},
            owner);
        if (owner) DestroyWindow(owner);
    }
}

// A box is centred on its owner and kept on the owner's monitor; without an
// owner, or owned by the saver window, on the primary.
TEST_F(PlacementTest, MessageBoxIsCentredOnItsOwnersMonitor) {
    struct Case {
        const char* what;
        RECT owner;  // empty: none
        DWORD exStyle;
        int centreX, centreY;  // where the box's middle should be; centreX 0: anywhere
        RECT monitor;          // where the whole box should be
    };
    const Case cases[] = {
        {"no owner", {}, 0, 320, 240, kPrimary},
        {"owner on the primary", {300, 200, 500, 300}, 0, 400, 250, kPrimary},
        {"owner on the other monitor", {-600, 250, -300, 350}, 0, -450, 300, kOther},
        {"owner at the seam, mostly on the other monitor", {-250, 100, 50, 200}, 0, 0, 150, kOther},
        {"owned by the saver", {0, 0, 640, 480}, WS_EX_TOPMOST, 320, 240, kPrimary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = OwnerAt(c.owner, c.exStyle);
        const RECT r = BoxRect(owner);
        ExpectWithin(r, c.monitor);
        if (c.centreX != 0) {
            EXPECT_NEAR((r.left + r.right) / 2, c.centreX, 1);
        }
        EXPECT_NEAR((r.top + r.bottom) / 2, c.centreY, 1);
        if (owner) DestroyWindow(owner);
    }
}

}  // namespace
