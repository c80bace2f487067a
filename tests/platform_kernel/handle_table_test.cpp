// The handle table on its own: numbers handed out in turn, each naming one
// object of one kind until it is removed, and reused only once every number
// has been handed out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/kernel/handle_table.h"

namespace {

using platform::HandleKind;
using platform::HandleTable;

// Works a HandleTable directly through Add, Find, Remove, CountOf and Clear. Add hands out a
// number for an object and its kind, and Find gives the object back only when both number and kind
// match. Numbers move forward, so a removed one stays dead for as long as fresh ones remain; the
// later tests use up the whole range to see what happens then. Each test has a table of its own,
// so its numbering starts at 1.
constexpr std::uint32_t kNumbers = 0xFFFF;  // 1 to 65535; 0 is no handle

// Only the addresses matter: they tell the entries apart, and the values are not read.
int objects[4];

TEST(HandleTableTest, AHandleFindsItsObjectOnlyAsItsKindAndOnlyUntilRemoved) {
    HandleTable table;
    const std::uint16_t window = table.Add(HandleKind::Window, &objects[0]);
    const std::uint16_t brush = table.Add(HandleKind::Brush, &objects[1]);
    ASSERT_NE(window, 0);
    ASSERT_NE(brush, 0);
    EXPECT_EQ(table.Find(window, HandleKind::Window), &objects[0]);
    EXPECT_EQ(table.Find(brush, HandleKind::Brush), &objects[1]);
    EXPECT_EQ(table.Find(window, HandleKind::Brush), nullptr) << "a handle of another kind";
    // Asking for the kind Free must not turn an unused number into a match.
    EXPECT_EQ(table.Find(0, HandleKind::Free), nullptr) << "the empty handle";
    EXPECT_EQ(table.Find(brush + 1, HandleKind::Free), nullptr) << "a number not handed out yet";

    table.Remove(window);
    EXPECT_EQ(table.Find(window, HandleKind::Window), nullptr) << "a removed handle";
    EXPECT_EQ(table.Find(brush, HandleKind::Brush), &objects[1]) << "its neighbour is left alone";
    EXPECT_EQ(table.CountOf(HandleKind::Window), 0);
    EXPECT_EQ(table.CountOf(HandleKind::Brush), 1);
}

TEST(HandleTableTest, ARemovedNumberIsNotHandedOutAgainWhileOthersAreFree) {
    HandleTable table;
    const std::uint16_t first = table.Add(HandleKind::Bitmap, &objects[0]);
    table.Remove(first);
    const std::uint16_t second = table.Add(HandleKind::Bitmap, &objects[1]);
    // Were the number reused at once, a stale copy of the first handle would reach the second
    // object.
    EXPECT_NE(second, first);
    EXPECT_EQ(table.Find(first, HandleKind::Bitmap), nullptr) << "the stale handle reaches nothing";
    EXPECT_EQ(table.Find(second, HandleKind::Bitmap), &objects[1]);
}

// Past the last number, the free ones come back oldest first, each with the
// kind and object it is given now; with none free, no handle.
TEST(HandleTableTest, OnceAllAreHandedOutFreeNumbersComeBackOldestFirst) {
    HandleTable table;
    std::vector<std::uint16_t> handles;
    // Takes all 65535 numbers, so the next Add has none left and returns 0.
    for (std::uint32_t i = 0; i < kNumbers; ++i) handles.push_back(table.Add(HandleKind::MemoryDC, &objects[0]));
    ASSERT_EQ(handles.front(), 1);
    ASSERT_EQ(handles.back(), kNumbers);
    EXPECT_EQ(table.Add(HandleKind::MemoryDC, &objects[0]), 0) << "every number in use";

    // Removed in the order 40000, 7, 65535, yet handed out below as 7, 40000, 65535: the order
    // follows the numbers, not the removals.
    table.Remove(40000);
    table.Remove(7);
    table.Remove(65535);
    EXPECT_EQ(table.Add(HandleKind::Icon, &objects[1]), 7);
    EXPECT_EQ(table.Add(HandleKind::Menu, &objects[2]), 40000);
    EXPECT_EQ(table.Add(HandleKind::Cursor, &objects[3]), 65535);
    // The three freed numbers are used up, so the table is full again.
    EXPECT_EQ(table.Add(HandleKind::Cursor, &objects[3]), 0);
    EXPECT_EQ(table.Find(7, HandleKind::Icon), &objects[1]);
    EXPECT_EQ(table.Find(7, HandleKind::MemoryDC), nullptr) << "the old kind is gone with the old object";
    EXPECT_EQ(table.Find(40000, HandleKind::Menu), &objects[2]);
    EXPECT_EQ(table.Find(65535, HandleKind::Cursor), &objects[3]);
    // Three of the 65535 entries now have other kinds, which leaves 65532.
    EXPECT_EQ(table.CountOf(HandleKind::MemoryDC), static_cast<int>(kNumbers) - 3);
}

TEST(HandleTableTest, ClearForgetsEveryHandleAndStartsTheNumbersAgain) {
    HandleTable table;
    const std::uint16_t handle = table.Add(HandleKind::Font, &objects[0]);
    table.Add(HandleKind::Font, &objects[1]);
    table.Clear();
    EXPECT_EQ(table.Find(handle, HandleKind::Font), nullptr);
    EXPECT_EQ(table.CountOf(HandleKind::Font), 0);
    // Without the Clear this would be 3, after the two fonts.
    EXPECT_EQ(table.Add(HandleKind::Brush, &objects[2]), 1);
}

}  // namespace
