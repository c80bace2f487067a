// The arrow of a held lock, drawn here (the classic pointer: a black outline
// filled white, its hotspot at the tip), each pixel a block of scale x
// scale, into the image of the holder's pool that the compositor does not
// show now.
#include "platform/wayland/wayland_held_cursor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "platform/wayland_hold/held_channel.h"

namespace wayland {
namespace {

using wayland_hold::kCursorMostHeight;
using wayland_hold::kCursorMostScale;
using wayland_hold::kCursorMostWidth;
using wayland_hold::kCursorPoolImages;

constexpr std::size_t kImagePixels = static_cast<std::size_t>(kCursorMostWidth) * kCursorMostHeight;

// B black, W white, blank clear; the tip at the top left.
constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = 19;
constexpr const char* kArrow[kArrowHeight] = {
    "B           ", "BB          ", "BWB         ", "BWWB        ", "BWWWB       ",
    "BWWWWB      ", "BWWWWWB     ", "BWWWWWWB    ", "BWWWWWWWB   ", "BWWWWWWWWB  ",
    "BWWWWWWWWWB ", "BWWWWWWBBBBB", "BWWWBWWB    ", "BWWBBWWB    ", "BWB  BWWB   ",
    "BB   BWWB   ", "B     BWWB  ", "      BWWB  ", "       BB   ",
};
static_assert(kArrowWidth * kCursorMostScale <= kCursorMostWidth &&
              kArrowHeight * kCursorMostScale <= kCursorMostHeight);

// ARGB, its colour premultiplied
std::uint32_t PixelOf(char c) {
    switch (c) {
    case 'B': return 0xFF000000u;
    case 'W': return 0xFFFFFFFFu;
    default: return 0u;
    }
}

}  // namespace

HeldArrow::~HeldArrow() {
    if (pool_ != nullptr) munmap(pool_, kImagePixels * 4 * kCursorPoolImages);
}

bool HeldArrow::TakePool(int fd) {
    void* pool = mmap(nullptr, kImagePixels * 4 * kCursorPoolImages, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (pool == MAP_FAILED) return false;
    if (pool_ != nullptr) munmap(pool_, kImagePixels * 4 * kCursorPoolImages);
    pool_ = static_cast<std::uint32_t*>(pool);
    told_ = false;  // a pool lent anew: the holder shows nothing of ours yet
    scale_ = 0;
    return true;
}

bool HeldArrow::Show(int channel, bool arrow, int scale) {
    if (pool_ == nullptr) return true;
    scale = std::clamp(scale, 1, kCursorMostScale);
    if (told_ && arrow == arrow_ && (!arrow || scale == scale_)) return true;
    wayland_hold::Record record;
    record.kind = static_cast<std::uint8_t>(wayland_hold::ToHolder::Cursor);
    if (arrow && scale != scale_) {
        image_ = (image_ + 1) % kCursorPoolImages;
        std::uint32_t* image = pool_ + kImagePixels * static_cast<std::size_t>(image_);
        const int width = kArrowWidth * scale;
        for (int y = 0; y < kArrowHeight * scale; ++y)
            for (int x = 0; x < width; ++x) image[y * width + x] = PixelOf(kArrow[y / scale][x / scale]);
        scale_ = scale;
    }
    if (arrow) {
        record.flags = 1;
        record.value[0] = static_cast<std::uint32_t>(image_);
        record.value[1] = static_cast<std::uint32_t>(kArrowWidth * scale_);
        record.value[2] = static_cast<std::uint32_t>(kArrowHeight * scale_);
        record.value[3] = static_cast<std::uint32_t>(scale_);
    }
    told_ = true;
    arrow_ = arrow;
    return wayland_hold::Send(channel, record);
}

}  // namespace wayland
