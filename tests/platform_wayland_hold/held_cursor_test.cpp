// The pointer's image a module asks the holder to show, checked before any
// of it reaches the compositor: an image the pool cannot hold, or one that
// its scale does not divide (a protocol error that would end the holder's
// connection), is refused, and the module with it.
#include <gtest/gtest.h>

#include "platform/wayland_hold/held_session.h"

namespace {

using wayland_hold::Record;
using wayland_hold::ToHolder;

Record Cursor(std::uint8_t flags, std::uint32_t image, std::uint32_t width, std::uint32_t height, std::uint32_t scale,
              std::uint32_t hotX, std::uint32_t hotY) {
    Record record;
    record.kind = static_cast<std::uint8_t>(ToHolder::Cursor);
    record.flags = flags;
    record.value[0] = image;
    record.value[1] = width;
    record.value[2] = height;
    record.value[3] = scale;
    record.value[4] = hotX;
    record.value[5] = hotY;
    return record;
}

TEST(HeldCursor, OnlyAnImageThePoolHoldsAtAScaleThatDividesItIsTaken) {
    struct Case {
        const char* what;
        Record record;
        bool taken;
    };
    const Case cases[] = {
        {"none", Cursor(0, 0, 0, 0, 0, 0, 0), true},
        {"the arrow at 1", Cursor(1, 0, 12, 19, 1, 0, 0), true},
        {"the arrow at 2, in the second image", Cursor(1, 1, 24, 38, 2, 0, 0), true},
        {"the largest", Cursor(1, 0, 96, 160, 8, 11, 19), true},
        {"a flag that means nothing", Cursor(2, 0, 12, 19, 1, 0, 0), false},
        {"an image beyond the pool's", Cursor(1, 2, 12, 19, 1, 0, 0), false},
        {"scale 0", Cursor(1, 0, 12, 19, 0, 0, 0), false},
        {"scale 9", Cursor(1, 0, 9, 9, 9, 0, 0), false},
        {"a width its scale does not divide", Cursor(1, 0, 25, 38, 2, 0, 0), false},
        {"a height its scale does not divide", Cursor(1, 0, 24, 37, 2, 0, 0), false},
        {"wider than an image", Cursor(1, 0, 97, 19, 1, 0, 0), false},
        {"taller than an image", Cursor(1, 0, 12, 161, 1, 0, 0), false},
        {"empty", Cursor(1, 0, 0, 0, 1, 0, 0), false},
        {"the hotspot beside it", Cursor(1, 0, 12, 19, 1, 12, 0), false},
        {"the hotspot below it, in logical pixels", Cursor(1, 0, 24, 38, 2, 0, 19), false},
    };
    for (const Case& c : cases) {
        wayland_hold::HeldSession session;
        EXPECT_EQ(session.TakeCursor(c.record), c.taken) << c.what;
    }
}

}  // namespace
