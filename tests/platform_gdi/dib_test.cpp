// LoadBitmap: module bitmaps stored as DIBs become device bitmaps.
#include "gdi_fixture.h"

namespace {

using DibTest = GdiTest;

// Rows are listed top first, and with kBlackWhite a palette index equals the device bit expected
// for it. BuildDib makes 56 bytes of this: 40 of header, 8 of colour table and two rows of 4. The
// malformed cases below count on those sizes.
const DibSpec kMono = {
    3, 2, 1, kBlackWhite,
    {
        {1, 0, 0},
        {0, 1, 1},
    },
};

TEST_F(DibTest, MonochromeRowsComeTopDownWithWhiteAsOne) {
    headless::OverrideBitmapResource("PICTURE", BuildDib(kMono));
    // The resource was stored as "PICTURE"; the lower-case name must find it too.
    HBITMAP bitmap = LoadBitmap(instance, "picture");
    ASSERT_TRUE(bitmap);
    BITMAP info;
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Two rows of one word each. The leftmost pixel is the top bit, so 1 0 0 becomes 0x80 and 0 1
    // 1 becomes 0x60.
    std::uint8_t bits[4] = {};
    GetBitmapBits(bitmap, 4, bits);
    EXPECT_EQ(bits[0], 0x80);  // row 0: 1 0 0, padding bits 0
    EXPECT_EQ(bits[1], 0x00);
    EXPECT_EQ(bits[2], 0x60);  // row 1: 0 1 1
    EXPECT_EQ(bits[3], 0x00);
}

TEST_F(DibTest, MonochromeBitsFollowTheColourTableNotTheIndex) {
    DibSpec spec = kMono;
    // The table is reversed in lightness, so pixel (0, 0) with index 1 is dark and gives bit 0,
    // while (1, 0) with index 0 is light and gives 1. Copying the indexes straight through would
    // turn all four checks around.
    spec.palette = {0xF0F0F0, 0x202060};  // index 0 light, index 1 dark
    headless::OverrideBitmapResource("PICTURE", BuildDib(spec));
    HBITMAP bitmap = LoadBitmap(instance, "PICTURE");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Bit(bitmap, 0, 0), 0);
    EXPECT_EQ(Bit(bitmap, 1, 0), 1);
    EXPECT_EQ(Bit(bitmap, 0, 1), 1);
    EXPECT_EQ(Bit(bitmap, 2, 1), 0);
}

TEST_F(DibTest, TopDownRowsStayInOrder) {
    DibSpec spec = kMono;
    // BuildDib now writes a negative height and the rows in listed order, so the picture must
    // equal the bottom-up one. A loader that ignored the sign would swap the two rows, giving 0 at
    // (0, 0) and 1 at (0, 1).
    spec.topDown = true;
    headless::OverrideBitmapResource("PICTURE", BuildDib(spec));
    HBITMAP bitmap = LoadBitmap(instance, "Picture");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Bit(bitmap, 0, 0), 1);
    EXPECT_EQ(Bit(bitmap, 0, 1), 0);
}

TEST_F(DibTest, FourAndEightBitImagesLoadAsColourBitmapsOfTheRawIndexes) {
    // All 16 palette entries are the same colour, so distinct pixel values can only come from the
    // stored indexes, not from a colour lookup.
    DibSpec four{5, 2, 4, std::vector<std::uint32_t>(16, 0x123456), {{1, 2, 3, 4, 5}, {15, 14, 13, 12, 11}}};
    headless::OverrideBitmapResource("FOUR", BuildDib(four));
    HBITMAP bitmap = LoadBitmap(instance, "four");
    ASSERT_TRUE(bitmap);
    BITMAP info;
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 4);
    EXPECT_EQ(info.bmWidthBytes, 4);
    std::uint8_t bits[8] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, 8, bits), 8);
    // Two pixels share a byte with the left one in the high half: 1 and 2 give 0x12. The fifth
    // pixel stands alone in byte 2, so just its high half is checked. Row 1 starts at byte 4,
    // where 15 and 14 give 0xFE.
    EXPECT_EQ(bits[0], 0x12);
    EXPECT_EQ(bits[1], 0x34);
    EXPECT_EQ(bits[2] & 0xF0, 0x50);
    EXPECT_EQ(bits[4], 0xFE);
    EXPECT_EQ(bits[5], 0xDC);

    DibSpec eight{2, 1, 8, std::vector<std::uint32_t>(256, 0), {{200, 7}}};
    headless::OverrideBitmapResource("EIGHT", BuildDib(eight));
    HBITMAP colour = LoadBitmap(instance, "EIGHT");
    ASSERT_TRUE(colour);
    ASSERT_NE(GetObject(colour, sizeof info, &info), 0);
    EXPECT_EQ(info.bmBitsPixel, 8);
    // The stored row is padded to 4 bytes but the device row needs 2, so the padding must be gone.
    EXPECT_EQ(GetBitmapBits(colour, 2, bits), 2);
    EXPECT_EQ(bits[0], 200);
    EXPECT_EQ(bits[1], 7);
}

// Overwrites four bytes in place, lowest first, as the header stores its fields: 0xFFFFFFFD
// becomes FD FF FF FF. The vector must already reach at least at + 4 bytes.
void Poke32(std::vector<std::uint8_t>& dib, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(DibTest, MalformedImagesGiveNoBitmap) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
    };
    // Each entry spoils one thing in the 56 bytes of kMono. Size 39 is one byte short of the
    // header, and 44 leaves room for one colour of two. Poked offsets are 0 header size, 4 width,
    // 8 height, 16 compression and 32 colour count; bytes 12 and 14 start the planes and the
    // depth. 0xFFFFFFFD is a width of -3, and 0x80000000 has no positive 32-bit counterpart. At 8
    // bits the zero colour count stands for 256 entries, 1024 bytes that are not there.
    const Case cases[] = {
        {"empty", [](std::vector<std::uint8_t>& d) { d.clear(); }},
        {"header cut short", [](std::vector<std::uint8_t>& d) { d.resize(39); }},
        {"colour table cut short", [](std::vector<std::uint8_t>& d) { d.resize(44); }},
        {"last row cut short", [](std::vector<std::uint8_t>& d) { d.pop_back(); }},
        {"core header size", [](std::vector<std::uint8_t>& d) { Poke32(d, 0, 12); }},
        {"larger header size", [](std::vector<std::uint8_t>& d) { Poke32(d, 0, 124); }},
        {"zero width", [](std::vector<std::uint8_t>& d) { Poke32(d, 4, 0); }},
        {"negative width", [](std::vector<std::uint8_t>& d) { Poke32(d, 4, 0xFFFFFFFD); }},
        {"zero height", [](std::vector<std::uint8_t>& d) { Poke32(d, 8, 0); }},
        {"most negative height", [](std::vector<std::uint8_t>& d) { Poke32(d, 8, 0x80000000); }},
        {"absurd width", [](std::vector<std::uint8_t>& d) { Poke32(d, 4, 0x7FFFFFFF); }},
        {"absurd height", [](std::vector<std::uint8_t>& d) { Poke32(d, 8, 0x10000000); }},
        {"two planes", [](std::vector<std::uint8_t>& d) { d[12] = 2; }},
        {"24 bits per pixel", [](std::vector<std::uint8_t>& d) { d[14] = 24; }},
        {"run-length compression", [](std::vector<std::uint8_t>& d) { Poke32(d, 16, 1); }},
        {"more colours than the depth holds", [](std::vector<std::uint8_t>& d) { Poke32(d, 32, 3); }},
        {"huge colour count", [](std::vector<std::uint8_t>& d) { Poke32(d, 32, 0xFFFFFFFF); }},
        {"8-bit colour table past the data", [](std::vector<std::uint8_t>& d) { d[14] = 8; }},
    };
    for (const Case& c : cases) {
        // A fresh DIB for each case keeps the damage of one from hiding the effect of the next.
        std::vector<std::uint8_t> dib = BuildDib(kMono);
        c.spoil(dib);
        headless::OverrideBitmapResource("BAD", dib);
        EXPECT_FALSE(LoadBitmap(instance, "BAD")) << c.what;
    }
    // A null result is not enough: a bitmap made before the error was noticed would show up in
    // this count.
    EXPECT_EQ(headless::Counts().bitmaps, 0);
}

TEST_F(DibTest, TheModulesSpritesLoadAs48By48MonochromeBitmaps) {
    for (const char* name : {"ziks", "ZIKS2"}) {
        HBITMAP bitmap = LoadBitmap(instance, name);
        ASSERT_TRUE(bitmap) << name;
        BITMAP info;
        ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 48);
        EXPECT_EQ(info.bmHeight, 48);
        EXPECT_EQ(info.bmWidthBytes, 6);
        // A product of 1 stands for one plane of one bit, the form that Bit can read.
        EXPECT_EQ(info.bmPlanes * info.bmBitsPixel, 1);
    }
}

TEST_F(DibTest, MissingRemovedAndFailingLoadsGiveNoBitmap) {
    EXPECT_FALSE(LoadBitmap(instance, "NOSUCH"));
    EXPECT_FALSE(LoadBitmap(instance, nullptr));
    EXPECT_FALSE(LoadBitmap(HINSTANCE(), "ZIKS"));
    // The removal ignores case as loading does, and it leaves the other sprite in place.
    headless::RemoveBitmapResource("ziks2");
    EXPECT_FALSE(LoadBitmap(instance, "ZIKS2"));
    EXPECT_TRUE(LoadBitmap(instance, "ZIKS"));
    headless::FailOperation(headless::Operation::LoadBitmap);
    EXPECT_FALSE(LoadBitmap(instance, "ZIKS"));
    EXPECT_TRUE(LoadBitmap(instance, "ZIKS"));

    // Reset returns the instance to use from here on, so the fixture's member is set again before
    // the next load.
    instance = headless::Reset(ProgramModule());
    EXPECT_TRUE(LoadBitmap(instance, "ZIKS2")) << "Reset forgets the removal";
}

}  // namespace
