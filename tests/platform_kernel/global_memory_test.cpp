// Global memory blocks.
#include <algorithm>

#include "kernel_fixture.h"

namespace {

using GlobalMemoryTest = KernelTest;

// Exercises allocating, locking, unlocking and freeing global blocks, and checks the backend's
// counters for live blocks and invalid frees. A block's bytes are reached only between GlobalLock
// and GlobalUnlock, and it can be freed only when no lock is left. GlobalFree answers with an
// empty handle on success and with the handle it was given on failure.
TEST_F(GlobalMemoryTest, ZeroInitFillsTheBlockWithZeros) {
    HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 288);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(dirty));
    ASSERT_NE(bytes, nullptr);
    // Should the next block reuse this memory, stale 0x5A bytes would show that it had not been
    // zeroed.
    std::fill(bytes, bytes + 288, 0x5A);
    GlobalUnlock(dirty);
    GlobalFree(dirty);

    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 288);
    ASSERT_TRUE(memory);
    bytes = static_cast<std::uint8_t*>(GlobalLock(memory));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(std::all_of(bytes, bytes + 288, [](std::uint8_t b) { return b == 0; }));
    // False here means that the last lock is gone, not that the call failed.
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GlobalFree(memory), HGLOBAL());
    EXPECT_EQ(headless::Counts().globalBlocks, 0);
}

TEST_F(GlobalMemoryTest, SizesFromOneByteToOneMebibyte) {
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, 0));
    // 1048577 bytes, one past the largest size accepted.
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, (1u << 20) + 1));
    EXPECT_TRUE(GlobalAlloc(GMEM_MOVEABLE, 1));
    EXPECT_TRUE(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 1u << 20));
    // The two refused requests add nothing to the count.
    EXPECT_EQ(headless::Counts().globalBlocks, 2);
}

TEST_F(GlobalMemoryTest, InjectedFaultsFailAllocationAndLock) {
    headless::FailOperation(headless::Operation::GlobalAlloc);
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 288));
    // The fault hits one call only, so the same request now succeeds.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 288);
    ASSERT_TRUE(memory);
    headless::FailOperation(headless::Operation::GlobalLock);
    EXPECT_EQ(GlobalLock(memory), nullptr);
    EXPECT_EQ(GlobalFree(memory), HGLOBAL()) << "a failed lock leaves the block unlocked";
}

TEST_F(GlobalMemoryTest, ALockedBlockIsNotFreed) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 16);
    void* first = GlobalLock(memory);
    EXPECT_EQ(GlobalLock(memory), first);
    EXPECT_EQ(GlobalFree(memory), memory);
    // Two locks need two unlocks: the first leaves one and returns true, the second leaves none.
    EXPECT_TRUE(GlobalUnlock(memory)) << "still locked once";
    EXPECT_EQ(GlobalFree(memory), memory);
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GlobalFree(memory), HGLOBAL());
    // Refusing to free a locked block is not counted as an invalid delete; freeing it twice,
    // below, is.
    EXPECT_EQ(headless::Counts().invalidDeletes, 0);

    EXPECT_EQ(GlobalLock(memory), nullptr);
    EXPECT_EQ(GlobalFree(memory), memory);
    EXPECT_EQ(headless::Counts().invalidDeletes, 1);
}

}  // namespace
