#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/x11/x11_drawing.h"

#include "platform/x11_hold/x11_plain_requests.h"
#include "platform/x11/x11_xft.h"

namespace x11 {
namespace {

constexpr int kLargestSide = 32767;  // X sizes are 16-bit

platform::Rect Intersect(platform::Rect a, platform::Rect b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(platform::Rect r) { return r.right <= r.left || r.bottom <= r.top; }

// Fits a component of 0 to 255 into the mask's bits, rounded to the nearest step. For mask 0xF800
// the shift is 11 and top is 31, so 128 becomes (128 * 31 + 127) / 255 = 16, and 255 becomes 31. A
// mask of 0 has to leave early because __builtin_ctzl is undefined for it.
unsigned long ScaleToMask(unsigned component, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long top = mask >> shift;
    return ((component * top + 127) / 255) << shift;
}

// Each bit as scale x scale bits, rows padded to 16 bits.
std::vector<std::uint8_t> MagnifyBits(const std::uint8_t* bits, int width, int height,
                                      int bytesPerRow, int scale, int* magnifiedBytesPerRow) {
    const int bigWidth = width * scale;
    // Width 9 at scale 2 gives 18 bits, and (18 + 15) / 16 * 2 makes 4 bytes.
    const int rowBytes = (bigWidth + 15) / 16 * 2;
    *magnifiedBytesPerRow = rowBytes;
    // The buffer starts as zeros, so the loop only sets bits and the padding stays clear.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height * scale));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = big.data() + static_cast<std::ptrdiff_t>(y * scale) * rowBytes;
        for (int x = 0; x < bigWidth; ++x) {
            const int source = x / scale;
            // The leftmost pixel is the highest bit. At scale 2, big pixel 5 reads source pixel 2
            // through 0x20 and sets 0x04.
            if ((bits[y * bytesPerRow + source / 8] & (0x80 >> (source % 8))) != 0)
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
        // Only the first row of each group is worked out bit by bit; the scale - 1 rows below it
        // are copies.
        for (int copy = 1; copy < scale; ++copy)
            std::copy(row, row + rowBytes, row + static_cast<std::ptrdiff_t>(copy) * rowBytes);
    }
    return big;
}

// Each pixel as scale x scale pixels.
std::vector<std::uint32_t> MagnifyPixels(const std::uint32_t* pixels, int width, int height, int scale) {
    const int bigWidth = width * scale;
    std::vector<std::uint32_t> big(static_cast<std::size_t>(bigWidth) * static_cast<std::size_t>(height * scale));
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < bigWidth; ++x)
            big[static_cast<std::size_t>(y * bigWidth + x)] = pixels[(y / scale) * width + x / scale];
    return big;
}

// 0 or 1 when every pixel of the image has that value, -1 when they differ
// or the image is not a valid one.
int SolidBitOf(const platform::MonoImage& image) {
    if (image.bits == nullptr || image.width <= 0 || image.height <= 0 ||
        image.bytesPerRow < (image.width + 7) / 8) {
        return -1;
    }
    // The top left pixel sets the value that all the others are compared with, a whole byte at a
    // time.
    const int bit = image.bits[0] >> 7;
    const std::uint8_t same = bit != 0 ? 0xFF : 0x00;
    const int wholeBytes = image.width / 8;
    // the bits of the last byte that lie within the width; the rest is padding
    const auto lastMask = static_cast<std::uint8_t>(0xFF00 >> (image.width % 8));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow;
        for (int x = 0; x < wholeBytes; ++x) {
            if (row[x] != same) return -1;
        }
        // At width 10 one whole byte is compared above and lastMask is 0xC0, so two bits count
        // here. With a width divisible by 8 there is no further byte, and reading one could run
        // past the row.
        if (image.width % 8 != 0 && ((row[wholeBytes] ^ same) & lastMask) != 0) return -1;
    }
    return bit;
}

}  // namespace

void Drawing::Open(Display* display, const ScreenMap& map) {
    display_ = display;
    map_ = &map;
    screen_ = DefaultScreen(display);
    root_ = RootWindow(display, screen_);
    visual_ = DefaultVisual(display, screen_);
    colormap_ = DefaultColormap(display, screen_);
    depth_ = DefaultDepth(display, screen_);
    XGCValues values{};
    values.graphics_exposures = False;  // copies never come back as events
    windowGc_ = XCreateGC(display_, root_, GCGraphicsExposures, &values);
    fillGc_ = XCreateGC(display_, root_, GCGraphicsExposures, &values);
    windowInk_ = fillInk_ = GcInk{};
    copyColours_ = {};
    fillColour_ = {};
    recentPixels_ = {};
}

// Xlib takes the display's lock for every call, even one that changes
// nothing; a tick of the colony sets the same two colours hundreds of times.
void Drawing::SetForeground(GC gc, GcInk& ink, unsigned long pixel) {
    if (ink.foreground == pixel) return;
    XSetForeground(display_, gc, pixel);
    ink.foreground = pixel;
}

void Drawing::SetBackground(GC gc, GcInk& ink, unsigned long pixel) {
    if (ink.background == pixel) return;
    XSetBackground(display_, gc, pixel);
    ink.background = pixel;
}

// Everything the server keeps for us, while the connection is still open.
void Drawing::Close() {
    if (display_ == nullptr) return;
    for (auto& [window, draw] : textDraws_) LoadedXft()->drawDestroy(draw);
    textDraws_.clear();
    for (auto& [id, image] : images_) {
        if (image.pixmap != 0) XFreePixmap(display_, image.pixmap);
    }
    images_.clear();
    recentImages_ = {};
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) LoadedXft()->fontClose(display_, font);
    }
    fonts_.clear();
    for (auto& [color, textColor] : textColors_) LoadedXft()->colorFree(display_, visual_, colormap_, &textColor);
    textColors_.clear();
    if (bitmapGc_ != nullptr) XFreeGC(display_, bitmapGc_);
    if (windowGc_ != nullptr) XFreeGC(display_, windowGc_);
    if (fillGc_ != nullptr) XFreeGC(display_, fillGc_);
    bitmapGc_ = windowGc_ = fillGc_ = nullptr;
    display_ = nullptr;
}

void Drawing::ForgetWindow(Window window) {
    auto found = textDraws_.find(window);
    if (found == textDraws_.end()) return;
    LoadedXft()->drawDestroy(found->second);
    textDraws_.erase(found);
}

unsigned long Drawing::RememberPixelOf(platform::Color color) {
    const unsigned long pixel = NewPixelOf(color);
    recentPixels_[1] = recentPixels_[0];
    recentPixels_[0].emplace(color, pixel);
    return pixel;
}

unsigned long Drawing::NewPixelOf(platform::Color color) {
    unsigned red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    // These visuals hold the colour in the pixel itself, so it is computed without asking the
    // server.
    if (visual_->c_class == TrueColor || visual_->c_class == DirectColor) {
        return ScaleToMask(red, visual_->red_mask) | ScaleToMask(green, visual_->green_mask) |
               ScaleToMask(blue, visual_->blue_mask);
    }
    // XAllocColor waits for a reply, so each colour is asked for once.
    auto found = allocatedPixels_.find(color);
    if (found != allocatedPixels_.end()) return found->second;
    XColor wanted{};
    // Spreads 8 bits over the 16 that X expects: 255 * 257 is 65535, and 0 stays 0.
    wanted.red = static_cast<unsigned short>(red * 257);
    wanted.green = static_cast<unsigned short>(green * 257);
    wanted.blue = static_cast<unsigned short>(blue * 257);
    unsigned long pixel = 0;
    if (XAllocColor(display_, colormap_, &wanted)) {
        pixel = wanted.pixel;
    } else {
        // A full colour map: the nearer of black and white.
        pixel = red + green + blue >= 384 ? WhitePixel(display_, screen_) : BlackPixel(display_, screen_);
    }
    // The black or white substitute is remembered too, so a full colour map is not asked again for
    // the same colour.
    allocatedPixels_[color] = pixel;
    return pixel;
}


void Drawing::FillRect(Window window, platform::Rect area, platform::Color color,
                          platform::Rect clip) {
    const platform::Rect visible = Intersect(area, clip);
    if (display_ == nullptr || IsEmpty(visible)) return;
    const platform::Rect onScreen = (*map_).ToScreen(visible);
    if (fillColour_ != color) {
        SetForeground(fillGc_, fillInk_, PixelOf(color));
        fillColour_ = color;
    }
    XFillRectangle(display_, window, fillGc_, onScreen.left, onScreen.top,
                   static_cast<unsigned>(onScreen.Width()), static_cast<unsigned>(onScreen.Height()));
}

// Each version of an image is looked at and sent to the server once, magnified
// by the scale; copies then come from the server's own pixmap, and one of a
// single colour needs none.
const Drawing::CachedImage* Drawing::ImageOf(const platform::MonoImage& image) {
    auto found = images_.find(image.id);
    if (found != images_.end()) {
        if (found->second.version == image.version) return Recent(image.id, &found->second);
        if (found->second.pixmap != 0) XFreePixmap(display_, found->second.pixmap);
        recentImages_ = {};
        images_.erase(found);
    }
    CachedImage cached{image.version, 0, SolidBitOf(image)};
    if (cached.solidBit < 0) {
        const int scale = (*map_).Scale();
        if (scale == 1) {
            cached.pixmap = UploadBitmap(image.bits, image.width, image.height, image.bytesPerRow);
        } else if (image.bits != nullptr && image.width > 0 && image.height > 0 &&
                   image.bytesPerRow >= (image.width + 7) / 8) {
            int rowBytes = 0;
            const std::vector<std::uint8_t> big =
                MagnifyBits(image.bits, image.width, image.height, image.bytesPerRow, scale, &rowBytes);
            cached.pixmap = UploadBitmap(big.data(), image.width * scale, image.height * scale, rowBytes);
        }
        if (cached.pixmap == 0) return nullptr;
    }
    return Recent(image.id, &(images_[image.id] = cached));
}

const Drawing::CachedImage* Drawing::Recent(std::uint32_t id, const CachedImage* image) {
    recentImages_[id % kRecentImages] = {id, image};
    return image;
}

void Drawing::ForgetImage(std::uint32_t imageId) {
    auto found = images_.find(imageId);
    if (found == images_.end()) return;
    if (display_ != nullptr && found->second.pixmap != 0) XFreePixmap(display_, found->second.pixmap);
    recentImages_ = {};
    images_.erase(found);
}

// A one-bit pixmap of rows from the top, most significant bit leftmost.
Pixmap Drawing::UploadBitmap(const std::uint8_t* bits, int width, int height, int bytesPerRow) {
    if (bits == nullptr || width <= 0 || height <= 0 || width > kLargestSide ||
        height > kLargestSide || bytesPerRow < (width + 7) / 8) {
        return 0;
    }
    const Pixmap bitmap = CreatePlainBitmap(display_, root_, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height));
    // A GC fits only drawables of its own depth, so the window GCs cannot serve a bitmap. This one
    // is made with the first bitmap and fits all later ones.
    if (bitmapGc_ == nullptr) {
        XGCValues values{};
        values.foreground = 1;
        values.background = 0;
        values.graphics_exposures = False;
        bitmapGc_ = XCreateGC(display_, bitmap, GCForeground | GCBackground | GCGraphicsExposures,
                              &values);
    }
    XImage picture{};
    picture.width = width;
    picture.height = height;
    picture.format = XYBitmap;
    // The image borrows the caller's bits, only to be read. It must not go to XDestroyImage, which
    // would free them.
    picture.data = const_cast<char*>(reinterpret_cast<const char*>(bits));
    picture.byte_order = MSBFirst;
    // With units and padding of 8 bits, a row may be any whole number of bytes long and needs no
    // swapping.
    picture.bitmap_unit = 8;
    picture.bitmap_bit_order = MSBFirst;
    picture.bitmap_pad = 8;
    picture.depth = 1;
    picture.bytes_per_line = bytesPerRow;
    picture.bits_per_pixel = 1;
    if (XInitImage(&picture) == 0) {
        XFreePixmap(display_, bitmap);
        return 0;
    }
    PutPlainBitmap(display_, bitmap, bitmapGc_, &picture);
    return bitmap;
}

void Drawing::DrawPixels(Window window, const std::uint32_t* pixels, int width,
                            int height, platform::Point dest, platform::Rect clip) {
    // Checked here as well as in PutPixels, because MagnifyPixels comes first and relies on it.
    if (display_ == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    const ScreenMap& map = (*map_);
    const platform::Point onScreen{map.ToScreen(dest.x), map.ToScreen(dest.y)};
    if (map.Scale() == 1) {
        PutPixels(window, pixels, width, height, onScreen, clip);
        return;
    }
    const std::vector<std::uint32_t> big = MagnifyPixels(pixels, width, height, map.Scale());
    // PutPixels takes the scaled width as the row length of big, so ToScreen(width) has to equal
    // width times the scale.
    PutPixels(window, big.data(), map.ToScreen(width), map.ToScreen(height), onScreen, map.ToScreen(clip));
}

// Colour pixels at dest, in screen pixels.
void Drawing::PutPixels(Window window, const std::uint32_t* pixels, int width, int height,
                           platform::Point dest, platform::Rect clip) {
    const platform::Rect visible =
        Intersect({dest.x, dest.y, dest.x + width, dest.y + height}, clip);
    if (display_ == nullptr || pixels == nullptr || IsEmpty(visible)) return;
    const int w = visible.Width(), h = visible.Height();
    // What the clip cuts off at the left and top is skipped in the source: dest.x 10 and a clip
    // from 14 give offsetX 4.
    const int offsetX = visible.left - dest.x, offsetY = visible.top - dest.y;
    XImage* picture = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                   nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (picture == nullptr) return;
    // Xlib works out bytes_per_line when the image is created, so the memory can only be sized
    // now. It has to come from malloc, because XDestroyImage releases it with free.
    picture->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(picture->bytes_per_line) *
                                                   static_cast<std::size_t>(h)));
    if (picture->data == nullptr) {
        XDestroyImage(picture);
        return;
    }
    // Transparent pixels stay out of the mask, and the window shows through.
    const int maskRow = (w + 7) / 8;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskRow) * static_cast<std::size_t>(h));
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(offsetY + y) * width + offsetX;
        for (int x = 0; x < w; ++x) {
            // A top byte other than 0 means transparent, the reverse of the usual alpha;
            // 0x00RRGGBB is opaque.
            if ((row[x] & 0xFF000000u) != 0) {
                transparent = true;
                // The memory from malloc holds leftovers, so even a pixel that will not show is
                // given a value.
                XPutPixel(picture, x, y, 0);
            } else {
                XPutPixel(picture, x, y, PixelOf(row[x] & 0x00FFFFFFu));
                mask[static_cast<std::size_t>(y * maskRow + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    const Pixmap maskBitmap = transparent ? UploadBitmap(mask.data(), w, h, maskRow) : 0;
    if (maskBitmap != 0) {
        XSetClipMask(display_, windowGc_, maskBitmap);
        // Without this the mask would be laid from the window's corner instead of the picture's.
        XSetClipOrigin(display_, windowGc_, visible.left, visible.top);
    }
    // The picture holds just the visible part, so it is read from 0, 0.
    XPutImage(display_, window, windowGc_, picture, 0, 0, visible.left, visible.top,
              static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (maskBitmap != 0) {
        // CopyMono uses the same GC, and a mask left in it would cut holes into later copies.
        XSetClipMask(display_, windowGc_, None);
        XFreePixmap(display_, maskBitmap);
    }
    XDestroyImage(picture);
}

}  // namespace x11
