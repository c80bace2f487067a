/*
 * Checks the arithmetic between root pixels and logical coordinates, whose origin is the primary
 * monitor's top left corner. The first tests build a ScreenMap directly from a scale and that
 * corner. The layout table then has LogicalScreenOf derive the map from a monitor list, and uses
 * that same map to take the desktop back to root pixels. Rectangles exclude their right and bottom
 * edges.
 */
#include <gtest/gtest.h>

#include "platform/x11/x11_screen_map.h"
#include "case_names.h"

namespace {

using platform::Point;
using platform::Rect;
using x11::LogicalScreenOf;
using x11::ScreenMap;

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST(ScreenMap, ScalesAndShiftsByThePrimaryCorner) {
    const ScreenMap map(2, {1280, 0});
    // RootOf multiplies by the scale and adds the corner, 10 * 2 + 1280 = 1300; ToScreen on the
    // next line only multiplies, giving 20.
    ExpectRect(map.RootOf(Rect{10, 20, 110, 70}), {1300, 40, 1500, 140});
    ExpectRect(map.ToScreen(Rect{10, 20, 110, 70}), {20, 40, 220, 140});
    // (1301 - 1280) / 2 is 10.5 and 41 / 2 is 20.5; both round down to the logical pixel that
    // holds them.
    const Point logical = map.LogicalOfRoot({1301, 41});
    EXPECT_EQ(logical.x, 10);
    EXPECT_EQ(logical.y, 20);
}

// Left of the primary monitor the logical coordinates are negative, and a
// screen pixel still belongs to the logical pixel that holds it.
TEST(ScreenMap, RoundsDownLeftOfThePrimary) {
    const ScreenMap map(2, {1281, 0});
    // 1280 - 1281 = -1, and half of that rounds down to -1. Cutting towards zero would give 0 and
    // make logical pixel 0 three screen pixels wide.
    EXPECT_EQ(map.LogicalOfRoot({1280, 0}).x, -1);
    EXPECT_EQ(map.LogicalOfRoot({1279, 0}).x, -1);
    EXPECT_EQ(map.LogicalOfRoot({1278, 0}).x, -2);
    EXPECT_EQ(map.LogicalOfRoot({0, 0}).x, -641);
    // Covering rounds outwards and leaves the corner out: -3 / 2 goes down to -2 and 3 / 2 up to
    // 2, so no touched pixel is lost.
    ExpectRect(map.Covering(Rect{-3, 1, 3, 4}), {-2, 0, 2, 2});
}

TEST(ScreenMap, OneToOneWithoutScale) {
    const ScreenMap map(1, {0, 0});
    ExpectRect(map.RootOf(Rect{-5, 7, 9, 11}), {-5, 7, 9, 11});
    EXPECT_EQ(map.LogicalOfRoot({-5, 7}).x, -5);
    EXPECT_EQ(map.ToLogical(13), 13);
}

struct LayoutCase {
    const char* name;
    std::vector<Rect> monitors;  // root coordinates, the primary first
    platform::Size screen;
    int scale;
    // The primary's size rounds down where the desktop rounds up: 1921 pixels at scale 2 make a
    // primary 960 wide and a desktop 961 wide.
    platform::Size primary;
    Rect desktop;
    // Measured from the primary's corner after cutting to the screen. A primary from 1800 to 2200
    // on a 1920-pixel screen keeps 120 columns, and the monitor at root 0 then starts at -1800.
    Rect second;  // the other monitor, logical, when there is one
};

const LayoutCase kLayoutCases[] = {
    {"no monitors: the whole screen", {}, {1024, 768}, 1, {1024, 768}, {0, 0, 1024, 768}, {}},
    {"two halves, primary left",
     {{0, 0, 960, 1080}, {960, 0, 1920, 1080}},
     {1920, 1080}, 1, {960, 1080}, {0, 0, 1920, 1080}, {960, 0, 1920, 1080}},
    {"two halves, primary right",
     {{960, 0, 1920, 1080}, {0, 0, 960, 1080}},
     {1920, 1080}, 1, {960, 1080}, {-960, 0, 960, 1080}, {-960, 0, 0, 1080}},
    {"1280x1024 beside 1920x1080, primary right",
     {{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}},
     {3200, 1080}, 1, {1920, 1080}, {-1280, 0, 1920, 1080}, {-1280, 0, 0, 1024}},
    {"a monitor beyond the screen is cut to it",
     {{1800, -100, 2200, 1080}, {0, 0, 1800, 1080}},
     {1920, 1080}, 1, {120, 1080}, {-1800, 0, 120, 1080}, {-1800, 0, 0, 1080}},
    {"no monitor on the screen: the whole screen",
     {{5000, 5000, 6000, 6000}}, {1024, 768}, 1, {1024, 768}, {0, 0, 1024, 768}, {}},
    {"192 dpi, one monitor", {}, {1920, 1080}, 2, {960, 540}, {0, 0, 960, 540}, {}},
    {"odd size at scale 2: the desktop covers the last column",
     {}, {1921, 1081}, 2, {960, 540}, {0, 0, 961, 541}, {}},
    {"scale 3, primary right",
     {{1920, 0, 3840, 1080}, {0, 0, 1920, 1080}},
     {3840, 1080}, 3, {640, 360}, {-640, 0, 640, 360}, {-640, 0, 0, 360}},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PrimaryAtTheOriginAndTheDesktopOverAll) {
    const LayoutCase& c = GetParam();
    SCOPED_TRACE(c.name);
    const x11::LogicalScreen screen = LogicalScreenOf(c.monitors, c.screen, c.scale);
    EXPECT_EQ(screen.primary.width, c.primary.width);
    EXPECT_EQ(screen.primary.height, c.primary.height);
    ExpectRect(screen.desktop, c.desktop);
    // At least one monitor is reported even for an empty list, which the indexing below relies on.
    // The explicit type is needed because std::max does not accept an int and a size_t together.
    ASSERT_EQ(screen.monitors.size(), std::max<std::size_t>(1, c.monitors.size()));
    ExpectRect(screen.monitors[0], {0, 0, c.primary.width, c.primary.height});
    if (screen.monitors.size() > 1) ExpectRect(screen.monitors[1], c.second);
    // The desktop, mapped back, covers every pixel of the screen.
    const Rect root = screen.map.RootOf(screen.desktop);
    EXPECT_LE(root.left, 0);
    EXPECT_LE(root.top, 0);
    EXPECT_GE(root.right, c.screen.width);
    EXPECT_GE(root.bottom, c.screen.height);
}

INSTANTIATE_TEST_SUITE_P(Monitors, Layout, ::testing::ValuesIn(kLayoutCases), CaseName());

}  // namespace
