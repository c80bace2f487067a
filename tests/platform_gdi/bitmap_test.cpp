// Bitmaps in the device form: creation, description and reading back.
#include <array>
#include <numeric>

#include "gdi_fixture.h"
#include "leak_check.h"

namespace {

using BitmapTest = GdiTest;

TEST_F(BitmapTest, CreateBitmapCopiesBitsAndGivesThemBack) {
    std::array<std::uint8_t, 288> bits;
    // The values wrap at 256, so byte 256 holds 0 again and byte 287 holds 31; the check below
    // therefore compares with i % 256.
    std::iota(bits.begin(), bits.end(), 0);
    // A row of 48 one-bit pixels takes 6 bytes, already a whole number of words, so 48 rows need
    // exactly the 288 bytes of the array.
    HBITMAP bitmap = CreateBitmap(48, 48, 1, 1, bits.data());
    ASSERT_TRUE(bitmap);
    bits.fill(0xEE);  // the bitmap holds its own copy

    // The buffer is 12 bytes longer than the bitmap and starts as zeros: the call must report 288,
    // not the 300 asked for, and leave byte 288 as it was.
    std::array<std::uint8_t, 300> back{};
    EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(back.size()), back.data()), 288);
    for (int i = 0; i < 288; ++i) ASSERT_EQ(back[i], i % 256) << "byte " << i;
    EXPECT_EQ(back[288], 0);  // nothing past the bitmap's size

    // A count below the bitmap's size gives just that many bytes from its start.
    std::array<std::uint8_t, 10> start{};
    EXPECT_EQ(GetBitmapBits(bitmap, 10, start.data()), 10);
    EXPECT_EQ(start[9], 9);
}

// Rows round up to 16 bits, (width * bits + 15) / 16 * 2 bytes: 17 pixels at 1 bit take 4 bytes, 5
// pixels at 4 bits (20 bits) take 4, and 3 pixels at 8 bits (24 bits) take 4.
TEST_F(BitmapTest, GetObjectGivesGeometryWithRowsPaddedToWords) {
    struct Case {
        int width, height;
        UINT planes, bitsPerPixel;
        int bytesPerRow;
    };
    const Case cases[] = {
        {48, 48, 1, 1, 6}, {1, 1, 1, 1, 2},  {16, 3, 1, 1, 2}, {17, 3, 1, 1, 4},
        {33, 2, 1, 1, 6},  {48, 48, 1, 4, 24}, {5, 2, 1, 4, 4}, {3, 2, 1, 8, 4},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = CreateBitmap(c.width, c.height, c.planes, c.bitsPerPixel, nullptr);
        ASSERT_TRUE(bitmap) << c.width << "x" << c.height << "x" << c.bitsPerPixel;
        BITMAP info;
        // A non-null pointer goes in first, so the null expected below shows that GetObject wrote
        // the field and did not just leave it alone.
        info.bmBits = &info;
        ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(info.bmType, 0);
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        EXPECT_EQ(info.bmWidthBytes, c.bytesPerRow) << c.width << " wide, " << c.bitsPerPixel << " bpp";
        EXPECT_EQ(info.bmPlanes, c.planes);
        EXPECT_EQ(info.bmBitsPixel, c.bitsPerPixel);
        EXPECT_EQ(info.bmBits, nullptr);
    }
}

TEST_F(BitmapTest, GetObjectRefusesBadHandlesShortBuffersAndInjectedFaults) {
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    BITMAP info;
    // One byte too few is refused with 0 instead of being filled in part.
    EXPECT_EQ(GetObject(bitmap, sizeof info - 1, &info), 0);
    EXPECT_EQ(GetObject(HGDIOBJ::FromWord(0x7777), sizeof info, &info), 0);
    // The brush is a live object, but a buffer sized for a BITMAP gets nothing from it.
    EXPECT_EQ(GetObject(GetStockObject(BLACK_BRUSH), sizeof info, &info), 0);
    // Without a count the fault hits the next call of that operation and is then spent, so the
    // same GetObject call fails once and succeeds right after.
    headless::FailOperation(headless::Operation::GetObject);
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof(BITMAP)));
}

TEST_F(BitmapTest, GetBitmapBitsFailsForBadHandlesCountsAndFaults) {
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    std::array<std::uint8_t, 16> bits{};
    // A count of 0 gives 0 even for a good handle, so a result of 0 alone does not tell a bad
    // handle from an empty request.
    EXPECT_EQ(GetBitmapBits(bitmap, 0, bits.data()), 0);
    EXPECT_EQ(GetBitmapBits(HBITMAP::FromWord(0x7777), 16, bits.data()), 0);
    // The handle value stays in the variable after the delete, but the bitmap can no longer be
    // read through it.
    DeleteObject(bitmap);
    EXPECT_EQ(GetBitmapBits(bitmap, 16, bits.data()), 0);
    HBITMAP other = CreateBitmap(8, 8, 1, 1, nullptr);
    headless::FailOperation(headless::Operation::GetBitmapBits);
    EXPECT_EQ(GetBitmapBits(other, 16, bits.data()), 0);
    // Eight one-bit pixels fill 1 byte, padded to 2, so 8 rows make the 16 bytes expected here.
    EXPECT_EQ(GetBitmapBits(other, 16, bits.data()), 16);
}

TEST_F(BitmapTest, CreateBitmapIndirectCopiesFromTheDescription) {
    // Source rows 4 bytes apart, though the device form needs only 2.
    std::array<std::uint8_t, 8> source = {0xAB, 0xCD, 0x99, 0x99, 0x12, 0x34, 0x99, 0x99};
    BITMAP description;
    description.bmWidth = 16;
    description.bmHeight = 2;
    description.bmWidthBytes = 4;
    description.bmPlanes = 1;
    description.bmBitsPixel = 1;
    description.bmBits = source.data();
    HBITMAP bitmap = CreateBitmapIndirect(&description);
    ASSERT_TRUE(bitmap);
    // Clearing the source after creation shows that the pixels read below come from the bitmap's
    // own copy.
    source.fill(0);
    std::array<std::uint8_t, 4> back{};
    EXPECT_EQ(GetBitmapBits(bitmap, 4, back.data()), 4);
    // The 0x99 bytes fill the gap between the source rows; one of them here would mean that the
    // rows were copied with the wrong spacing.
    EXPECT_EQ(back, (std::array<std::uint8_t, 4>{0xAB, 0xCD, 0x12, 0x34}));

    description.bmWidthBytes = 1;  // shorter than a row
    EXPECT_FALSE(CreateBitmapIndirect(&description));
    EXPECT_FALSE(CreateBitmapIndirect(nullptr));
}

TEST_F(BitmapTest, CreationFailsForImpossibleSizesAndInjectedFaults) {
    EXPECT_FALSE(CreateBitmap(0, 8, 1, 1, nullptr));
    EXPECT_FALSE(CreateBitmap(8, -1, 1, 1, nullptr));
    EXPECT_FALSE(CreateBitmap(8, 8, 0, 1, nullptr));
    // At 8 bits a pixel this would take 900,000,000 bytes, and it is refused although each
    // argument is positive.
    EXPECT_FALSE(CreateBitmap(30000, 30000, 1, 8, nullptr));

    // The 2 picks the second creation from here on. CreateBitmap and CreateBitmapIndirect draw on
    // the same operation: the first call succeeds, the second fails and the third succeeds again.
    headless::FailOperation(headless::Operation::CreateBitmap, 2);
    EXPECT_TRUE(CreateBitmap(8, 8, 1, 1, nullptr));
    BITMAP description;
    description.bmWidth = 8;
    description.bmHeight = 8;
    description.bmWidthBytes = 2;
    description.bmPlanes = 1;
    description.bmBitsPixel = 1;
    EXPECT_FALSE(CreateBitmapIndirect(&description));  // the second call
    EXPECT_TRUE(CreateBitmapIndirect(&description));
    // These are the two creations that succeeded since the fixture's reset; the refused sizes and
    // the injected fault add nothing to the count.
    EXPECT_EQ(headless::Counts().bitmaps, 2);
}

TEST_F(BitmapTest, DeleteObjectFreesOnceAndCountsTheSecondTry) {
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(headless::Counts().bitmaps, 1);
    EXPECT_EQ(headless::Counts().brushes, 1);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(NothingLeft());

    // Both the repeated delete and the null handle count as invalid deletes, which makes 2.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(HGDIOBJ()));
    EXPECT_EQ(headless::Counts().invalidDeletes, 2);
}

TEST_F(BitmapTest, StockObjectsStayAndAreNotCounted) {
    for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                      ANSI_VAR_FONT, SYSTEM_FONT}) {
        // Asking again gives the same handle, before and after the attempt to delete it, so
        // callers may fetch a stock object whenever they need it and have nothing to free.
        HGDIOBJ object = GetStockObject(index);
        ASSERT_TRUE(object) << index;
        EXPECT_EQ(GetStockObject(index), object);
        EXPECT_FALSE(DeleteObject(object)) << index;
        EXPECT_EQ(GetStockObject(index), object);
    }
    // An index with no stock object behind it gives a null handle.
    EXPECT_FALSE(GetStockObject(6));
    EXPECT_FALSE(GetStockObject(-1));
    EXPECT_TRUE(NothingLeft());
}

}  // namespace
