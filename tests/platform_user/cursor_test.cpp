// The cursor: position kept on the screen, shape handles, show count.
#include "user_fixture.h"

namespace {

using Cursor = UserTest;

TEST_F(Cursor, PositionStartsCentredAndStaysOnTheScreen) {
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    // The screen is 640 by 480, and each coordinate is clamped on its own: -5 becomes 0, and 9999
    // becomes 479, the last row.
    SetCursorPos(-5, 9999);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 479);
    headless::QueueMotion(700, 10);
    Pump();
    EXPECT_EQ(headless::CursorPos().x, 639) << "input moves it too, within the screen";
}

TEST_F(Cursor, ShapesAndTheShowCount) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_TRUE(arrow);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    EXPECT_FALSE(LoadCursor(instance, 1)) << "the module holds no cursors";
    EXPECT_EQ(SetCursor(arrow), HCURSOR());
    EXPECT_EQ(SetCursor(nullptr), arrow);
    // ShowCursor returns the count after the change. It starts at 0, so hiding gives -1 and
    // showing again gives 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(true), 0);
}

}  // namespace
