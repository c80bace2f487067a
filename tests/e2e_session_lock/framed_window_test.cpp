// The settings dialog on a compositor that does not decorate windows (the
// tests' own, which has no xdg-decoration): the program frames it itself,
// and a press on that caption bar asks the compositor to move the window,
// for only the compositor places windows; presses elsewhere do not.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e_session_lock/program_fixture.h"
#include "tests/e2e_session_lock/test_compositor.h"

namespace {

using test_compositor::Compositor;
using test_compositor::SurfaceView;

// The self-drawn caption bar's colour when its window is active.
constexpr std::uint32_t kActiveCaption = 0x000080;

class FramedWindowTest : public ProgramTest {
protected:
    // The toplevel of that title once it shows its active caption bar.
    static SurfaceView* Window(Compositor& compositor, const std::string& title) {
        SurfaceView* found = nullptr;
        compositor.RunUntil(
            [&] {
                for (SurfaceView* view : compositor.Toplevels())
                    if (view->title == title && view->PixelsOf(kActiveCaption) > 0) found = view;
                return found != nullptr;
            },
            10000);
        return found;
    }
};

struct PressCase {
    const char* name;
    int x, y;       // on the window; the frame is 4 pixels wide, the caption bar 18 high below it
    bool moves;
};

TEST_F(FramedWindowTest, OnlyACaptionPressMovesTheWindow) {
    Compositor compositor({{0, 0, 640, 480}});
    StartProgram(compositor, "/c");
    SurfaceView* window = Window(compositor, "Scurrimps");
    ASSERT_NE(window, nullptr) << "no settings window: " << SaverErrors();
    const PressCase cases[] = {
        {"the client area", 12, 60, false},
        {"the caption bar", 40, 12, true},
        {"the frame beside the caption", 1, 12, false},
        {"the caption bar again", window->width / 2, 8, true},
    };
    std::size_t moves = 0;
    for (const PressCase& c : cases) {
        compositor.PointerOver(window, c.x, c.y);
        const std::uint32_t serial = compositor.PressButton(BTN_LEFT);
        compositor.ReleaseButton(BTN_LEFT);
        compositor.Run(200);
        if (c.moves) {
            ASSERT_EQ(window->drags.size(), ++moves) << "no move asked for a press on " << c.name;
            EXPECT_EQ(window->drags.back().serial, serial) << c.name << ": the move names another press";
            EXPECT_EQ(window->drags.back().edges, 0u) << c.name << ": a resize, not a move";
        } else {
            EXPECT_EQ(window->drags.size(), moves) << "a press on " << c.name << " moved the window";
        }
        EXPECT_TRUE(Running()) << c.name;
    }
}

// The help window's frame is resizable: a press on its border asks the
// compositor to resize it by the sides there, in xdg-shell's terms. Help
// comes from the change-password dialog (its F1), which "Set Password..."
// opens, clicked (the settings say "Password Protected").
TEST_F(FramedWindowTest, ABorderPressResizesTheHelpWindow) {
    Compositor compositor({{0, 0, 640, 480}});
    StartProgram(compositor, "/c");
    SurfaceView* settings = Window(compositor, "Scurrimps");
    ASSERT_NE(settings, nullptr) << "no settings window: " << SaverErrors();
    compositor.PointerOver(settings, 262, 198);
    compositor.PressButton(BTN_LEFT);
    compositor.ReleaseButton(BTN_LEFT);
    ASSERT_NE(Window(compositor, "Change Password"), nullptr) << "no change-password dialog";
    compositor.PressKey(KEY_F1);
    SurfaceView* help = Window(compositor, "Scurrimps Help");
    ASSERT_NE(help, nullptr) << "no help window after F1: " << SaverErrors();
    const int w = help->width, h = help->height;
    struct BorderCase {
        const char* name;
        int x, y;
        std::uint32_t edges;  // xdg_toplevel.resize_edge
    };
    const BorderCase cases[] = {
        {"the left side", 1, h / 2, 4},        {"the top side", w / 2, 1, 1},
        {"the bottom right corner", w - 2, h - 2, 10}, {"the top left corner", 2, 2, 5},
        {"the caption bar", 40, 12, 0},
    };
    for (const BorderCase& c : cases) {
        const std::size_t before = help->drags.size();
        compositor.PointerOver(help, c.x, c.y);
        const std::uint32_t serial = compositor.PressButton(BTN_LEFT);
        compositor.ReleaseButton(BTN_LEFT);
        compositor.Run(200);
        ASSERT_EQ(help->drags.size(), before + 1) << "nothing asked for a press on " << c.name;
        EXPECT_EQ(help->drags.back().serial, serial) << c.name;
        EXPECT_EQ(help->drags.back().edges, c.edges) << c.name;
    }
    EXPECT_TRUE(Running());
}

}  // namespace
