// Memory contexts: selection, copies between bitmaps, fills.
#include "gdi_fixture.h"

namespace {

using MemoryDcTest = GdiTest;

TEST_F(MemoryDcTest, NewContextHoldsTheOneByOneMonochromeDefault) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(first);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    HBITMAP sprite = CreateBitmap(48, 48, 1, 1, nullptr);
    HBITMAP tile = CreateBitmap(48, 48, 1, 1, nullptr);

    // SelectObject returns what it replaces, and that is the one way here to get hold of the
    // default bitmap.
    HBITMAP saved(SelectObject(first, sprite));
    ASSERT_TRUE(saved);
    BITMAP info;
    ASSERT_NE(GetObject(saved, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmPlanes * info.bmBitsPixel, 1);
    EXPECT_EQ(HBITMAP(SelectObject(second, tile)), saved);  // the same default in every context

    // A bitmap can be in one context at a time. The refused call returns null and leaves the
    // selection alone, as the next line shows by getting sprite back.
    EXPECT_EQ(HBITMAP(SelectObject(first, tile)), HBITMAP()) << "tile is held by the other context";
    EXPECT_EQ(HBITMAP(SelectObject(first, saved)), sprite);
    EXPECT_EQ(headless::Counts().memoryDCs, 2);
    // Just sprite and tile count; the shared default bitmap does not.
    EXPECT_EQ(headless::Counts().bitmaps, 2);
}

TEST_F(MemoryDcTest, DeleteObjectRefusesASelectedBitmapUntilItIsFreed) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    HGDIOBJ saved = SelectObject(dc, bitmap);
    // Both refusals leave invalidDeletes at 0: the handles are good, but one bitmap is in use and
    // the other belongs to the system.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(saved)) << "the default bitmap is a stock object";
    EXPECT_EQ(headless::Counts().invalidDeletes, 0);

    // Putting the old bitmap back releases the new one, and from then on it can be deleted.
    SelectObject(dc, saved);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    headless::ObjectCounts counts = headless::Counts();
    EXPECT_EQ(counts.memoryDCs, 0);
    EXPECT_EQ(counts.bitmaps, 0);
    // The one invalid delete is the second DeleteDC, so contexts and objects share this counter.
    EXPECT_EQ(counts.invalidDeletes, 1);
}

TEST_F(MemoryDcTest, DeletingTheContextLetsGoOfItsBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    SelectObject(dc, bitmap);
    // The bitmap is still selected at this point; deleting the context must release it, or the
    // DeleteObject below would be refused.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(MemoryDcTest, CreateCompatibleDCFailsWhenAskedToAndForABadContext) {
    headless::FailOperation(headless::Operation::CreateCompatibleDC);
    // This call uses up the injected fault. The next one fails because of its bad handle, and the
    // last shows that neither failure lingers.
    EXPECT_FALSE(CreateCompatibleDC(nullptr));
    EXPECT_FALSE(CreateCompatibleDC(HDC::FromWord(0x7777)));
    EXPECT_TRUE(CreateCompatibleDC(nullptr));
}

TEST_F(MemoryDcTest, BitBltCopiesBitsClippedToBothBitmaps) {
    HBITMAP source = MonoFromRows({
        "1100",
        "0110",
        "0011",
    });
    HBITMAP target = CreateBitmap(4, 4, 1, 1, nullptr);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    SelectObject(from, source);
    SelectObject(to, target);

    // Asks for 5 x 5 from (-1, 0) onto (2, 1): only source columns 0 to 1 and
    // rows 0 to 2 exist and fit, landing at columns 3 (source column 0) only.
    EXPECT_TRUE(BitBlt(to, 2, 1, 5, 5, from, -1, 0, SRCCOPY));
    // The 1 at (3, 1) is source pixel (0, 0). Below it, (3, 2) and (3, 3) receive source (0, 1)
    // and (0, 2), both 0. The other pixels must still hold the zeros of a bitmap created without
    // bits.
    const char* expected[] = {
        "0000",
        "0001",
        "0000",
        "0000",
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Bit(target, x, y), expected[y][x] - '0') << x << "," << y;

    // This copy fits whole, so target (x, y) is source (x, y - 1): (0, 1) comes from (0, 0), and
    // (3, 3) from (3, 2), both 1.
    EXPECT_TRUE(BitBlt(to, 0, 1, 4, 3, from, 0, 0, SRCCOPY));
    EXPECT_EQ(Bit(target, 0, 1), 1);
    EXPECT_EQ(Bit(target, 2, 1), 0);
    EXPECT_EQ(Bit(target, 3, 3), 1);
    EXPECT_EQ(Bit(target, 3, 0), 0);  // row 0 untouched

    EXPECT_FALSE(BitBlt(to, 0, 0, 4, 4, from, 0, 0, 0x00330008)) << "only SRCCOPY";
    // A dead source handle fails the copy even though the target context is good.
    EXPECT_FALSE(BitBlt(to, 0, 0, 4, 4, HDC::FromWord(0x7777), 0, 0, SRCCOPY));
}

TEST_F(MemoryDcTest, FillRectSetsBitsByTheBrushesLightness) {
    HBITMAP bitmap = CreateBitmap(16, 2, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 2};
    // The part left of the bitmap is cut off, and right and bottom are exclusive, so this fills
    // columns 0 to 3 of row 0.
    RECT left{-5, 0, 4, 1};
    struct Case {
        int stock;
        int bit;
    };
    for (Case c : {Case{WHITE_BRUSH, 1}, Case{BLACK_BRUSH, 0}, Case{LTGRAY_BRUSH, 1},
                   Case{GRAY_BRUSH, 1}, Case{DKGRAY_BRUSH, 0}}) {
        // The whole bitmap first gets the opposite bit, so that (4, 0) just right of the rectangle
        // and (0, 1) just below it show any fill that runs over.
        FillRect(dc, &all, HBRUSH(GetStockObject(c.bit ? BLACK_BRUSH : WHITE_BRUSH)));
        EXPECT_EQ(FillRect(dc, &left, HBRUSH(GetStockObject(c.stock))), 1);
        // A one-bit bitmap cannot mix shades, so each brush becomes plain 1 or 0; the split falls
        // between GRAY_BRUSH, which gives 1, and DKGRAY_BRUSH, which gives 0.
        EXPECT_EQ(Bit(bitmap, 0, 0), c.bit) << "brush " << c.stock;
        EXPECT_EQ(Bit(bitmap, 3, 0), c.bit) << "brush " << c.stock;
        EXPECT_NE(Bit(bitmap, 4, 0), c.bit) << "brush " << c.stock;
        EXPECT_NE(Bit(bitmap, 0, 1), c.bit) << "brush " << c.stock;
    }
    EXPECT_EQ(FillRect(dc, &all, HBRUSH::FromWord(0x7777)), 0);
}

TEST_F(MemoryDcTest, FrameRectDrawsOnlyTheBorder) {
    HBITMAP bitmap = CreateBitmap(5, 4, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    RECT frame{0, 0, 5, 4};
    // The border is one pixel wide and lies inside the rectangle: with right 5 and bottom 4
    // exclusive, it runs along column 4 and row 3. Columns 1 to 3 of rows 1 and 2 keep their
    // zeros.
    EXPECT_NE(FrameRect(dc, &frame, HBRUSH(GetStockObject(WHITE_BRUSH))), 0);
    const char* expected[] = {"11111", "10001", "10001", "11111"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Bit(bitmap, x, y), expected[y][x] - '0') << x << "," << y;
}

TEST_F(MemoryDcTest, BrushesAndFontsGoIntoAnyContextAndBackOut) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // A new context already holds a brush, so the first selection has something to give back, and
    // the caller must keep it to free its own brush later.
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    EXPECT_TRUE(previousBrush);
    EXPECT_FALSE(DeleteObject(brush)) << "still selected";
    // Selecting the old brush hands back the created one, and after that the delete goes through.
    EXPECT_EQ(SelectObject(dc, previousBrush), HGDIOBJ(brush));
    EXPECT_TRUE(DeleteObject(brush));

    HGDIOBJ font = GetStockObject(SYSTEM_FONT);
    // A context holds brush and font side by side: selecting a font returns the font before it,
    // not the brush.
    HGDIOBJ previousFont = SelectObject(dc, font);
    EXPECT_TRUE(previousFont);
    EXPECT_EQ(SelectObject(dc, previousFont), font);
    EXPECT_FALSE(SelectObject(dc, HGDIOBJ::FromWord(0x7777)));
}

}  // namespace
