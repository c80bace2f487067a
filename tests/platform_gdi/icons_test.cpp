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

// Each icon's colours at a few telling points: its black outline, its field
// and its sign.
TEST_F(IconTest, EachIconShowsItsSignInItsColours) {
    constexpr std::uint32_t kTransparent = 0xFF000000;
    struct Probe {
        WORD id;
        int x, y;
        std::uint32_t colour;
        const char* what;
    };
    const Probe probes[] = {
        {IDI_HAND, 16, 0, 0x000000, "the stop sign's outline"},
        {IDI_HAND, 16, 1, 0xFFFFFF, "the stop sign's white line"},
        {IDI_HAND, 16, 5, 0xFF0000, "the stop sign's red"},
        {IDI_HAND, 5, 11, 0xFFFFFF, "the S of STOP"},
        {IDI_HAND, 1, 1, kTransparent, "the octagon's cut corner"},
        {IDI_QUESTION, 15, 0, 0x000000, "the disc's outline"},
        {IDI_QUESTION, 6, 16, 0x008000, "the green disc"},
        {IDI_QUESTION, 15, 6, 0xFFFFFF, "the top of the question mark"},
        {IDI_QUESTION, 15, 18, 0xFFFFFF, "its dot"},
        {IDI_QUESTION, 15, 16, 0x008000, "the gap above its dot"},
        {IDI_EXCLAMATION, 15, 0, 0x000000, "the disc's outline"},
        {IDI_EXCLAMATION, 16, 3, 0xFFFF00, "the yellow disc"},
        {IDI_EXCLAMATION, 15, 10, 0x000000, "the stroke of the exclamation mark"},
        {IDI_EXCLAMATION, 15, 18, 0xFFFF00, "the gap above its dot"},
        {IDI_EXCLAMATION, 15, 21, 0x000000, "its dot"},
        {IDI_ASTERISK, 15, 0, 0x000000, "the disc's outline"},
        {IDI_ASTERISK, 6, 16, 0x0000FF, "the blue disc"},
        {IDI_ASTERISK, 15, 5, 0xFFFFFF, "the dot of the i"},
        {IDI_ASTERISK, 15, 9, 0x0000FF, "the gap under it"},
        {IDI_ASTERISK, 15, 15, 0xFFFFFF, "the stem of the i"},
    };
    for (const Probe& p : probes) {
        const std::uint32_t* pixels = nullptr;
        ASSERT_TRUE(platform::IconPixels(LoadIcon(HINSTANCE(), p.id), &pixels, nullptr, nullptr));
        std::uint32_t pixel = pixels[p.y * 32 + p.x];
        if (p.colour == kTransparent) EXPECT_NE(pixel & kTransparent, 0u) << p.what;
        else EXPECT_EQ(pixel, p.colour) << p.what << " (icon " << p.id << " at " << p.x << ", " << p.y << ")";
    }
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
    SelectObject(dc, bitmap);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIcon(HINSTANCE(), IDI_HAND)));
    EXPECT_EQ(Bit(bitmap, 5, 11), 1) << "a white letter";
    EXPECT_EQ(Bit(bitmap, 0, 0), 0) << "transparent corner unchanged";
    EXPECT_FALSE(DrawIcon(dc, 0, 0, HICON::FromWord(0x7777)));
}

}  // namespace
