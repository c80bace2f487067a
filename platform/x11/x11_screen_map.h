// The platform's screen coordinates against the X screen's. The platform
// counts in logical pixels of 96 dots per inch, each one scale x scale
// screen pixels, and puts the primary monitor's top-left corner at (0, 0):
// every position and size that crosses the backend goes through one map.
// Pure, so that it can be checked without a display.
#pragma once

#include <vector>

#include "platform/core/backend.h"

namespace x11 {

class ScreenMap {
public:
    ScreenMap() = default;
    ScreenMap(int scale, platform::Point primaryOrigin);

    int Scale() const { return scale_; }

    // Lengths, and places inside a window, which need no origin.
    int ToScreen(int logical) const { return logical * scale_; }
    platform::Rect ToScreen(platform::Rect logical) const {
        return {logical.left * scale_, logical.top * scale_, logical.right * scale_, logical.bottom * scale_};
    }
    // Rounding down: the logical pixel that holds a screen pixel.
    int ToLogical(int screen) const;
    // The smallest logical rectangle over every screen pixel of the area.
    platform::Rect Covering(platform::Rect screen) const;

    // Positions on the screen: the root window's coordinates.
    platform::Point RootOf(platform::Point logical) const;
    platform::Rect RootOf(platform::Rect logical) const;
    platform::Point LogicalOfRoot(platform::Point root) const;
    platform::Rect CoveringRoot(platform::Rect root) const;

private:
    int scale_ = 1;
    platform::Point origin_;  // the primary monitor's corner, in root coordinates
};

// The screen as the platform sees it.
struct LogicalScreen {
    ScreenMap map;
    platform::Size primary;                 // the platform's "screen"
    platform::Rect desktop;                 // all of the X screen
    std::vector<platform::Rect> monitors;   // the primary first
};

// monitors in root coordinates, the primary first, cut to the screen; none
// (or none on the screen) stands for one monitor over the whole screen.
LogicalScreen LogicalScreenOf(std::vector<platform::Rect> monitors, platform::Size screen,
                              int scale);

}  // namespace x11
