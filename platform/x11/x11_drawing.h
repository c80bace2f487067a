// The drawing on our windows: rectangles, monochrome copies, colour pixels
// and text, placed in logical pixels and magnified by the screen map's
// scale, and what the server keeps for them (one-bit pixmaps of the images,
// fonts, colours, graphics contexts). Windows it is given exist; the
// backend checks that.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/x11/x11_screen_map.h"

namespace x11 {

class Drawing {
public:
    // map is the backend's, followed as it changes.
    void Open(Display* display, const ScreenMap& map);
    void Close();

    // The pixel value of a colour on the screen's visual. The last two
    // answers are kept: a copy asks for its two colours, again and again.
    unsigned long PixelOf(platform::Color color) {
        for (const auto& recent : recentPixels_)
            if (recent && recent->first == color) return recent->second;
        return RememberPixelOf(color);
    }

    void FillRect(Window window, platform::Rect area, platform::Color color, platform::Rect clip);
    void CopyMono(Window window, const platform::MonoImage& image, int sourceX, int sourceY, platform::Rect dest,
                  platform::Color one, platform::Color zero, platform::Rect clip);
    void ForgetImage(std::uint32_t imageId);
    void DrawPixels(Window window, const std::uint32_t* pixels, int width, int height, platform::Point dest,
                    platform::Rect clip);
    // Opens these faces now with the least memory kept for them (matched in
    // a child process: x11_font_match.h), for a lock; any other face, or
    // these when that fails, is opened as usual when first asked for.
    void PrepareFonts(const std::vector<platform::FontSpec>& fonts);
    platform::FontMetrics MeasureFont(const platform::FontSpec& font);
    int TextWidth(const platform::FontSpec& font, std::string_view utf8);
    void DrawText(Window window, const platform::FontSpec& font, platform::Point origin, std::string_view utf8,
                  platform::Color color, platform::Rect clip);
    // What it keeps for a window about to go.
    void ForgetWindow(Window window);

private:
    struct CachedImage {
        std::uint32_t version = 0;
        Pixmap pixmap = 0;   // none for an image of one colour
        int solidBit = -1;   // that colour, 0 or 1; -1 when it has both
    };

    // A graphics context's colours as last set through SetForeground and
    // SetBackground, which send only a change.
    struct GcInk {
        std::optional<unsigned long> foreground;
        std::optional<unsigned long> background;
    };
    void SetForeground(GC gc, GcInk& ink, unsigned long pixel);
    void SetBackground(GC gc, GcInk& ink, unsigned long pixel);
    unsigned long NewPixelOf(platform::Color color);
    unsigned long RememberPixelOf(platform::Color color);

    // Found among the recent ones here, else in the map or sent anew.
    const CachedImage* CachedImageOf(const platform::MonoImage& image) {
        const auto& [id, recent] = recentImages_[image.id % kRecentImages];
        if (recent != nullptr && id == image.id && recent->version == image.version) return recent;
        return ImageOf(image);
    }
    const CachedImage* ImageOf(const platform::MonoImage& image);
    const CachedImage* Recent(std::uint32_t id, const CachedImage* image);
    Pixmap UploadBitmap(const std::uint8_t* bits, int width, int height, int bytesPerRow);
    void PutPixels(Window window, const std::uint32_t* pixels, int width, int height, platform::Point dest,
                   platform::Rect clip);
    using FontKey = std::pair<int, bool>;  // pixel size and weight
    FontKey KeyOf(const platform::FontSpec& font) const;
    static std::string NameOf(FontKey key);
    XftFont* FontOf(const platform::FontSpec& font);
    const XftColor* TextColorOf(platform::Color color);

    Display* display_ = nullptr;
    const ScreenMap* map_ = nullptr;
    int screen_ = 0;
    Window root_ = 0;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    int depth_ = 0;
    GC windowGc_ = nullptr;  // drawing on windows
    GC fillGc_ = nullptr;    // fills on windows, apart: copies keep their colours set
    GC bitmapGc_ = nullptr;  // drawing on one-bit pixmaps
    GcInk windowInk_;
    GcInk fillInk_;
    // The colours that the two contexts' inks were set for: a copy in the
    // same colours as the one before sets nothing and looks nothing up.
    std::optional<std::pair<platform::Color, platform::Color>> copyColours_;
    std::optional<platform::Color> fillColour_;
    std::array<std::optional<std::pair<platform::Color, unsigned long>>, 2> recentPixels_;  // PixelOf's
    std::unordered_map<std::uint32_t, CachedImage> images_;
    // The images copied lately, found without the map, one slot per low bits
    // of the id; emptied whenever an entry of the map goes. A colony has 73
    // images (two poses of 36 headings and the erase tile), their handles
    // made in turn with the working blocks between them: the slots must
    // outnumber the span of those handles, or sprites keep evicting each
    // other and most ticks go to the map.
    static constexpr std::size_t kRecentImages = 256;
    std::array<std::pair<std::uint32_t, const CachedImage*>, kRecentImages> recentImages_{};
    std::map<FontKey, XftFont*> fonts_;
    std::unordered_map<platform::Color, XftColor> textColors_;
    std::unordered_map<platform::Color, unsigned long> allocatedPixels_;
    std::unordered_map<Window, XftDraw*> textDraws_;
};

}  // namespace x11
