#include "platform/x11/x11_screen_map.h"

#include <algorithm>

namespace x11 {
namespace {

// C++ division truncates towards zero, so a negative value with a remainder needs one less: -3
// over 2 gives -1, corrected to -2.
int FloorDivide(int value, int divisor) {
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

int CeilDivide(int value, int divisor) { return -FloorDivide(-value, divisor); }

}  // namespace

// A scale below 1 becomes 1, so no later division meets a zero divisor.
ScreenMap::ScreenMap(int scale, platform::Point primaryOrigin)
    : scale_(std::max(1, scale)), origin_(primaryOrigin) {}

int ScreenMap::ToLogical(int screen) const { return FloorDivide(screen, scale_); }

platform::Rect ScreenMap::Covering(platform::Rect screen) const {
    return {FloorDivide(screen.left, scale_), FloorDivide(screen.top, scale_),
            CeilDivide(screen.right, scale_), CeilDivide(screen.bottom, scale_)};
}

platform::Point ScreenMap::RootOf(platform::Point logical) const {
    return {logical.x * scale_ + origin_.x, logical.y * scale_ + origin_.y};
}

platform::Rect ScreenMap::RootOf(platform::Rect logical) const {
    const platform::Rect local = ToScreen(logical);
    return {local.left + origin_.x, local.top + origin_.y, local.right + origin_.x,
            local.bottom + origin_.y};
}

platform::Point ScreenMap::LogicalOfRoot(platform::Point root) const {
    return {ToLogical(root.x - origin_.x), ToLogical(root.y - origin_.y)};
}

platform::Rect ScreenMap::CoveringRoot(platform::Rect root) const {
    return Covering({root.left - origin_.x, root.top - origin_.y, root.right - origin_.x,
                     root.bottom - origin_.y});
}

LogicalScreen LogicalScreenOf(std::vector<platform::Rect> monitors, platform::Size screen,
                              int scale) {
    const platform::Rect whole{0, 0, screen.width, screen.height};
    // Only the part of a monitor that the screen shows counts; a dialog
    // centred on one off the screen would never be seen.
    std::vector<platform::Rect> shown;
    for (const platform::Rect& monitor : monitors) {
        const platform::Rect part{std::max(monitor.left, 0), std::max(monitor.top, 0),
                                  std::min(monitor.right, whole.right), std::min(monitor.bottom, whole.bottom)};
        // A monitor wholly off the screen is left without a positive width or height; if the
        // primary is dropped, the next one shown takes its place.
        if (part.Width() > 0 && part.Height() > 0) shown.push_back(part);
    }
    monitors = shown.empty() ? std::vector<platform::Rect>{whole} : shown;
    const platform::Rect& primary = monitors.front();
    LogicalScreen result;
    result.map = ScreenMap(scale, {primary.left, primary.top});
    result.primary = {result.map.ToLogical(primary.Width()), result.map.ToLogical(primary.Height())};
    result.desktop = result.map.CoveringRoot(whole);
    for (const platform::Rect& monitor : monitors) {
        // Both corners are converted, not the size, so adjoining monitors still meet: at scale 3
        // and origin 0, a shared edge at 1366 gives 455 for both.
        const platform::Point corner = result.map.LogicalOfRoot({monitor.left, monitor.top});
        const platform::Point end = result.map.LogicalOfRoot({monitor.right, monitor.bottom});
        result.monitors.push_back({corner.x, corner.y, end.x, end.y});
    }
    return result;
}

}  // namespace x11
