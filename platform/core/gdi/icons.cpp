// Icons: the four system icons, made on first use and kept until a reset, and
// DrawIcon.
#include "platform/core/gdi/gdi_internal.h"

#include <array>
#include <vector>

#include "platform/core/gdi/gdi_drawing.h"
#include "platform/core/gdi/gdi_objects.h"
#include "platform/core/gdi/icons_art.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/gdi.h"

namespace platform {
namespace {

struct Icon {
    std::vector<std::uint32_t> pixels;
};

// A function-local static is built on the first call, so the registry does not depend on the
// construction order of globals elsewhere.
Registry<Icon>& Icons() {
    static Registry<Icon> registry(HandleKind::Icon);
    return registry;
}

constexpr std::array<WORD, 4> kSystemIcons = {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
// Slot i remembers the handle made for kSystemIcons[i], so both arrays must keep the same length
// and order.
std::array<Registry<Icon>::Remembered, 4> systemIcons;

bool IsTransparent(std::uint32_t pixel) { return (pixel & 0xFF000000) != 0; }

void DrawIntoBitmap(Bitmap& bitmap, const std::uint32_t* pixels, int left, int top) {
    if (!HasPixelAccess(bitmap)) return;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            std::uint32_t pixel = pixels[static_cast<std::size_t>(y * kIconSize + x)];
            int bx = left + x, by = top + y;
            // The icon may hang over an edge, so each pixel is tested on its own: with left at
            // -10, columns 0 to 9 are dropped and column 10 lands at bx 0.
            if (IsTransparent(pixel) || bx < 0 || by < 0 || bx >= bitmap.width || by >= bitmap.height)
                continue;
            // Red is the high colour byte of a pixel but the low byte of a COLORREF, so 0xFF0000
            // becomes 0x0000FF.
            COLORREF color = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            SetPixelIndex(bitmap, bx, by, IndexOfColor(bitmap, color));
        }
    bitmap.version = NextBitmapVersion();
}

}  // namespace

HICON SystemIcon(WORD id) {
    for (std::size_t i = 0; i < kSystemIcons.size(); ++i) {
        if (kSystemIcons[i] != id) continue;
        // The icon is painted on the first request for its id, and again once the registry no
        // longer holds the remembered handle.
        if (!Icons().Holds(systemIcons[i])) {
            auto icon = std::make_unique<Icon>();
            icon->pixels = PaintSystemIcon(id);
            systemIcons[i] = Icons().AddRemembered(std::move(icon));
        }
        return HICON::FromWord(systemIcons[i].word);
    }
    return nullptr;
}

// Hands out a pointer into the registry's own storage, which does not outlive ResetIcons. Null out
// parameters are skipped; DrawIcon passes null for the size.
bool IconPixels(HICON icon, const std::uint32_t** pixels, int* width, int* height) {
    const Icon* found = Icons().Find(icon.Word());
    if (found == nullptr) return false;
    if (pixels != nullptr) *pixels = found->pixels.data();
    if (width != nullptr) *width = kIconSize;
    if (height != nullptr) *height = kIconSize;
    return true;
}

void ResetIcons() {
    systemIcons = {};
    Icons().Clear();
}

}  // namespace platform

using namespace platform;

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    DeviceContext* context = FindDC(dc);
    const std::uint32_t* pixels = nullptr;
    if (context == nullptr || !IconPixels(icon, &pixels, nullptr, nullptr)) return false;
    if (context->memory) {
        if (Bitmap* bitmap = FindBitmap(context->bitmap))
            DrawIntoBitmap(*bitmap, pixels, x, y);
        return true;
    }
    // The backend takes surface coordinates, hence the client origin added to x and y.
    WindowSurface surface;
    if (ContextSurface(*context, &surface))
        CurrentBackend().DrawPixels(surface.native, pixels, kIconSize, kIconSize,
                                    Point{x + surface.clientOrigin.x, y + surface.clientOrigin.y},
                                    surface.clip);
    return true;
}
