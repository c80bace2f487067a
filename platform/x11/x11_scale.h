// How many screen pixels stand for one of the platform's pixels. The platform
// lays everything out at 96 dots per inch; on a dense screen the backend
// draws it all N times as large, N a whole number so that bitmaps stay sharp.
// Pure functions of their inputs, so that they can be checked without a display.
#pragma once

#include <optional>

namespace x11 {

constexpr int kLargestScale = 8;

// Where the density comes from, in the order they are asked.
struct ScaleSources {
    const char* override = nullptr;     // $SCURRIMPS_SCALE
    const char* resourceDpi = nullptr;  // the Xft.dpi resource
    int widthPixels = 0;                // the screen, as the server reports it
    int widthMillimetres = 0;
};

// A whole number from 1 to kLargestScale, as SCURRIMPS_SCALE gives it; none
// for anything else.
std::optional<int> ParseScaleOverride(const char* text);

// The dots per inch that an Xft.dpi value names; none unless it is a
// positive number.
std::optional<double> ParseDpi(const char* text);

// 1 below 144 dots per inch, 2 up to 239, 3 from 240.
int ScaleForDpi(double dpi);

// The override when it is valid, else the scale of Xft.dpi, else that of the
// screen's physical size; 1 when none of them tells.
int ChooseScale(const ScaleSources& sources);

}  // namespace x11
