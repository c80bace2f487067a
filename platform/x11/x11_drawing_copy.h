// Drawing::CopyMono, the copy behind every sprite and erase of a colony:
// here, to be inlined into the backend's one call of it (x11_draw.cpp), so
// that a copy passes its many arguments once rather than twice.
#pragma once

#include <algorithm>

#include "platform/x11/x11_drawing.h"

namespace x11 {
namespace detail {

inline platform::Rect Intersect(platform::Rect a, platform::Rect b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

inline bool IsEmpty(platform::Rect r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace detail

inline void Drawing::CopyMono(Window window, const platform::MonoImage& image,
                                 int sourceX, int sourceY, platform::Rect dest, platform::Color one,
                                 platform::Color zero, platform::Rect clip) {
    // The part of dest that is visible and that the image covers.
    const platform::Rect covered{dest.left - sourceX, dest.top - sourceY,
                                 dest.left - sourceX + image.width, dest.top - sourceY + image.height};
    const platform::Rect visible = detail::Intersect(detail::Intersect(dest, clip), covered);
    if (display_ == nullptr || detail::IsEmpty(visible)) return;
    const CachedImage* cached = CachedImageOf(image);
    if (cached == nullptr) return;
    const ScreenMap& map = (*map_);
    const platform::Rect onScreen = map.ToScreen(visible);
    if (cached->solidBit >= 0) {
        // An image of one colour shows as a fill, far less work for the server.
        const platform::Color colour = cached->solidBit != 0 ? one : zero;
        if (fillColour_ != colour) {
            SetForeground(fillGc_, fillInk_, PixelOf(colour));
            fillColour_ = colour;
        }
        XFillRectangle(display_, window, fillGc_, onScreen.left, onScreen.top,
                       static_cast<unsigned>(onScreen.Width()), static_cast<unsigned>(onScreen.Height()));
        return;
    }
    if (copyColours_ != std::pair{one, zero}) {
        SetForeground(windowGc_, windowInk_, PixelOf(one));
        SetBackground(windowGc_, windowInk_, PixelOf(zero));
        copyColours_ = std::pair{one, zero};
    }
    XCopyPlane(display_, cached->pixmap, window, windowGc_, map.ToScreen(sourceX + visible.left - dest.left),
               map.ToScreen(sourceY + visible.top - dest.top), static_cast<unsigned>(onScreen.Width()),
               static_cast<unsigned>(onScreen.Height()), onScreen.left, onScreen.top, 1);
}

}  // namespace x11
