// The system icons: LoadIcon hands them out, DrawIcon draws them.
#include "gdi_fixture.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/user.h"
#include "resources/resource_ids.h"

namespace {

using IconTest = GdiTest;

TEST_F(IconTest, SystemIconsAreThirtyTwoSquareWithTransparentCorners) {
    for (WORD id : {IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION}) {
        // A null instance asks for the system's own icons, and asking again must give the same
        // handle.
        HICON icon = LoadIcon(HINSTANCE(), id);
        ASSERT_TRUE(icon) << id;
        EXPECT_EQ(LoadIcon(HINSTANCE(), id), icon);
        const std::uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        ASSERT_TRUE(platform::IconPixels(icon, &pixels, &width, &height));
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        // Pixels are 0xRRGGBB with a top byte that is zero where the icon is painted and non-zero
        // where it is transparent. The array runs row by row, so 16 * 32 + 16 is column 16 of row
        // 16.
        EXPECT_NE(pixels[0] & 0xFF000000, 0u) << "top-left corner is transparent";
        EXPECT_EQ(pixels[16 * 32 + 16] & 0xFF000000, 0u) << "the middle is painted";
    }
    EXPECT_NE(LoadIcon(HINSTANCE(), IDI_HAND), LoadIcon(HINSTANCE(), IDI_EXCLAMATION));
}

TEST_F(IconTest, TheStopIconIsRedWithAWhiteCross) {
    const std::uint32_t* pixels = nullptr;
    // Width and height may be left out by passing null when just the pixels are wanted.
    ASSERT_TRUE(platform::IconPixels(LoadIcon(HINSTANCE(), IDI_HAND), &pixels, nullptr, nullptr));
    EXPECT_EQ(pixels[15 * 32 + 15], 0xFFFFFFu) << "the cross meets in the middle";
    EXPECT_EQ(pixels[15 * 32 + 5], 0xFF0000u) << "red beside it";
}

TEST_F(IconTest, TheModuleHoldsNoIcons) {
    EXPECT_FALSE(LoadIcon(instance, IDI_APP));
    EXPECT_FALSE(LoadIcon(instance, "ICON"));
    // The program's icon id means nothing to the system either, so it fails with and without an
    // instance.
    EXPECT_FALSE(LoadIcon(HINSTANCE(), IDI_APP));
    EXPECT_FALSE(platform::IconPixels(HICON(), nullptr, nullptr, nullptr));
}

TEST_F(IconTest, DrawIconIntoAMemoryContextPaintsItsOpaquePixels) {
    HBITMAP bitmap = CreateBitmap(32, 32, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The icon lands in whichever bitmap the context holds, so the 32 x 32 one must be selected
    // before drawing.
    SelectObject(dc, bitmap);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIcon(HINSTANCE(), IDI_HAND)));
    // On a one-bit target white is stored as 1. The corner keeps the 0 it had because transparent
    // pixels are skipped.
    EXPECT_EQ(Bit(bitmap, 15, 15), 1) << "white cross";
    EXPECT_EQ(Bit(bitmap, 0, 0), 0) << "transparent corner unchanged";
    EXPECT_FALSE(DrawIcon(dc, 0, 0, HICON::FromWord(0x7777)));
}

}  // namespace
