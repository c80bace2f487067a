// BitBlt, FillRect and FrameRect: drawing into memory contexts' bitmaps and,
// through the backend, onto windows.
#include "platform/core/gdi/gdi_drawing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi.h"

namespace platform {
namespace {

std::uint32_t windowLayout = 1;  // 0 is "never asked" in a context

// ContextSurfaceOf, inlined into the copies.
[[gnu::always_inline]] inline const WindowSurface* SurfaceKept(const DeviceContext& context) {
    if (context.memory || !context.window || context.surfaceOf == nullptr) return nullptr;
    if (context.surfaceLayout != windowLayout) {
        context.drawsSomewhere = context.surfaceOf(context.window, &context.surface);
        context.surfaceLayout = windowLayout;
    }
    return context.drawsSomewhere ? &context.surface : nullptr;
}

// Copies between two memory contexts' bitmaps. A monochrome source takes the
// destination context's colours in a colour bitmap (1 the background, 0 the
// text colour); a colour source turns 1 in a monochrome bitmap where it has the
// source context's background colour.
bool CopyBetweenBitmaps(const DeviceContext& to, Bitmap& target, const DeviceContext& from,
                        const Bitmap& source, Rect sourceArea, Point dest) {
    if (!HasPixelAccess(target) || !HasPixelAccess(source)) return false;
    // BitBlt has already clipped sourceArea to the source, so only the target's edges are left to
    // clip here. The shifts lead from a target pixel back to its source pixel: with
    // sourceArea.left 4 and dest.x -3, shiftX is 7, and target column 0 reads source column 7.
    Rect destArea = Offset(sourceArea, {dest.x - sourceArea.left, dest.y - sourceArea.top});
    Rect clipped = Intersect(destArea, Rect{0, 0, target.width, target.height});
    if (IsEmpty(clipped)) return true;
    int shiftX = sourceArea.left - destArea.left;
    int shiftY = sourceArea.top - destArea.top;

    auto convert = [&](int index) {
        // Equal depths keep the raw index, so the contexts' colours play no part, even between two
        // monochrome bitmaps.
        if (source.bitsPerPixel == target.bitsPerPixel) return index;
        if (source.IsMonochrome())
            return IndexOfColor(target, index != 0 ? to.backgroundColor : to.textColor);
        if (target.IsMonochrome())
            return index == IndexOfColor(source, from.backgroundColor) ? 1 : 0;
        return IndexOfColor(target, ColorOfIndex(source, index));
    };

    // Read everything first: source and target may be the same bitmap.
    std::vector<int> pixels;
    pixels.reserve(static_cast<std::size_t>(clipped.Width()) * clipped.Height());
    for (int y = clipped.top; y < clipped.bottom; ++y)
        for (int x = clipped.left; x < clipped.right; ++x)
            pixels.push_back(convert(PixelIndex(source, x + shiftX, y + shiftY)));
    // This pass must visit the pixels in the same order as the reading pass, since i alone ties a
    // value to its place.
    std::size_t i = 0;
    for (int y = clipped.top; y < clipped.bottom; ++y)
        for (int x = clipped.left; x < clipped.right; ++x) SetPixelIndex(target, x, y, pixels[i++]);
    // The new version marks changed contents; CopyToWindow passes it to the backend along with a
    // monochrome image.
    target.version = NextBitmapVersion();
    return true;
}

// A monochrome bitmap onto the window where it draws: the path of every
// sprite and erase of the colony, kept free of calls until the backend's.
[[gnu::always_inline]] inline void CopyMonoToWindow(const DeviceContext& to, const WindowSurface& surface,
                                                    HBITMAP handle, Bitmap& source, Rect sourceArea,
                                                    Point dest) {
    const Rect destArea{surface.clientOrigin.x + dest.x, surface.clientOrigin.y + dest.y,
                        surface.clientOrigin.x + dest.x + sourceArea.Width(),
                        surface.clientOrigin.y + dest.y + sourceArea.Height()};
    const MonoImage image{handle.Word(), source.version, source.width, source.height,
                          source.bytesPerRow, source.bits.data()};
    source.knownToBackend = true;
    CurrentBackend().CopyMono(surface.native, image, sourceArea.left, sourceArea.top, destArea,
                              to.backendBackground, to.backendText,
                              surface.clip);
}

bool CopyToWindow(const DeviceContext& to, HBITMAP handle, Bitmap& source, Rect sourceArea,
                  Point dest) {
    const WindowSurface* where = ContextSurfaceOf(to);
    if (where == nullptr) return true;  // nowhere to show it
    const WindowSurface& surface = *where;
    if (source.IsMonochrome()) {
        CopyMonoToWindow(to, surface, handle, source, sourceArea, dest);
        return true;
    }
    Rect destArea{surface.clientOrigin.x + dest.x, surface.clientOrigin.y + dest.y,
                  surface.clientOrigin.x + dest.x + sourceArea.Width(),
                  surface.clientOrigin.y + dest.y + sourceArea.Height()};
    if (!HasPixelAccess(source)) return false;
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(sourceArea.Width()) * sourceArea.Height());
    for (int y = sourceArea.top; y < sourceArea.bottom; ++y)
        for (int x = sourceArea.left; x < sourceArea.right; ++x)
            pixels.push_back(ToBackendColor(ColorOfIndex(source, PixelIndex(source, x, y))));
    CurrentBackend().DrawPixels(surface.native, pixels.data(), sourceArea.Width(),
                                sourceArea.Height(), Point{destArea.left, destArea.top},
                                surface.clip);
    return true;
}

}  // namespace

// Rectangles that do not meet give an inverted result, not a zero one: spans 0 to 10 and 20 to 30
// give left 20, right 10. Test the result with IsEmpty before using its size.
Rect Intersect(Rect a, Rect b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The right and bottom edges lie outside the rectangle, so equal edges already mean empty.
bool IsEmpty(Rect r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Offset(Rect r, Point by) { return Rect{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

void WindowLayoutChanged() {
    if (++windowLayout == 0) windowLayout = 1;
}

const WindowSurface* ContextSurfaceOf(const DeviceContext& context) { return SurfaceKept(context); }

bool ContextSurface(const DeviceContext& context, WindowSurface* surface) {
    const WindowSurface* where = ContextSurfaceOf(context);
    if (where != nullptr) *surface = *where;
    return where != nullptr;
}

// The version changes only when pixels are written; a fill that misses the bitmap leaves it alone.
void FillBitmapRect(Bitmap& bitmap, Rect area, COLORREF color) {
    if (!HasPixelAccess(bitmap)) return;
    Rect clipped = Intersect(area, Rect{0, 0, bitmap.width, bitmap.height});
    if (IsEmpty(clipped)) return;
    int index = IndexOfColor(bitmap, color);
    for (int y = clipped.top; y < clipped.bottom; ++y)
        for (int x = clipped.left; x < clipped.right; ++x) SetPixelIndex(bitmap, x, y, index);
    bitmap.version = NextBitmapVersion();
}

void FillArea(DeviceContext& context, Rect area, COLORREF color) {
    if (IsEmpty(area)) return;
    if (context.memory) {
        if (Bitmap* bitmap = context.bitmapObject) FillBitmapRect(*bitmap, area, color);
        return;
    }
    WindowSurface surface;
    if (!ContextSurface(context, &surface)) return;
    CurrentBackend().FillRect(surface.native, Offset(area, surface.clientOrigin),
                              ToBackendColor(color), surface.clip);
}

}  // namespace platform

using namespace platform;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    if (rop != SRCCOPY) return false;
    DeviceContext* to = FindDC(dest);
    DeviceContext* from = FindDC(source);
    if (to == nullptr || from == nullptr || !from->memory) return false;  // no reading back the screen
    Bitmap* bitmap = from->bitmapObject;
    if (bitmap == nullptr) return false;
    if (width <= 0 || height <= 0) return true;

    // The usual copy, wholly inside the source bitmap, to a place well inside
    // the coordinate range: nothing to cut or clamp.
    constexpr int kFar = 1 << 30;
    if (sourceX >= 0 && sourceY >= 0 && width <= bitmap->width - sourceX && height <= bitmap->height - sourceY &&
        x >= -kFar && x <= kFar - width && y >= -kFar && y <= kFar - height) {
        const Rect area{sourceX, sourceY, sourceX + width, sourceY + height};
        if (!to->memory && bitmap->IsMonochrome()) {
            if (const WindowSurface* where = SurfaceKept(*to))
                CopyMonoToWindow(*to, *where, from->bitmap, *bitmap, area, Point{x, y});
            return true;
        }
        if (to->memory)
            return to->bitmapObject != nullptr &&
                   CopyBetweenBitmaps(*to, *to->bitmapObject, *from, *bitmap, area, Point{x, y});
        return CopyToWindow(*to, from->bitmap, *bitmap, area, Point{x, y});
    }
    // Only what the source bitmap holds is copied; the destination moves with it.
    auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
    };
    Rect wanted{clamp(sourceX), clamp(sourceY), clamp(static_cast<long long>(sourceX) + width),
                clamp(static_cast<long long>(sourceY) + height)};
    Rect area = Intersect(wanted, Rect{0, 0, bitmap->width, bitmap->height});
    if (IsEmpty(area)) return true;
    Point at{clamp(static_cast<long long>(x) + area.left - wanted.left),
             clamp(static_cast<long long>(y) + area.top - wanted.top)};

    if (to->memory) {
        Bitmap* target = to->bitmapObject;
        return target != nullptr && CopyBetweenBitmaps(*to, *target, *from, *bitmap, area, at);
    }
    return CopyToWindow(*to, from->bitmap, *bitmap, area, at);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = FindDC(dc);
    const Brush* b = FindBrush(brush);
    if (context == nullptr || rect == nullptr || b == nullptr) return 0;
    // A hollow brush paints nothing, yet the call still reports success.
    if (!b->hollow) FillArea(*context, Rect{rect->left, rect->top, rect->right, rect->bottom}, b->color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = FindDC(dc);
    const Brush* b = FindBrush(brush);
    if (context == nullptr || rect == nullptr || b == nullptr) return 0;
    Rect r{rect->left, rect->top, rect->right, rect->bottom};
    if (b->hollow || IsEmpty(r)) return 1;
    // Top and bottom take the full width and the sides leave out the corners. For a rectangle one
    // pixel high the side strips come out inverted, and FillArea drops them as empty.
    FillArea(*context, Rect{r.left, r.top, r.right, r.top + 1}, b->color);
    FillArea(*context, Rect{r.left, r.bottom - 1, r.right, r.bottom}, b->color);
    FillArea(*context, Rect{r.left, r.top + 1, r.left + 1, r.bottom - 1}, b->color);
    FillArea(*context, Rect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, b->color);
    return 1;
}
