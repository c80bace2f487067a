/*
 * Builds the bank of insect sprites, checks it and releases it, on a headless platform that counts
 * live bitmaps and contexts and can fail a chosen call. The tests read the results from the shared
 * spriteBank and heading tables, so each build is paired with a release before the next one. Some
 * tests judge the finished pictures, either by repeating a transformation or by turning pixels
 * independently. Others replace a source image or arrange a failure, which has to happen before
 * the build, and then compare the object counts from before and after.
 */
#include "colony/sprite_bank.h"

#include <cmath>

#include "colony/bitmap_transforms.h"
#include "colony_fixture.h"
#include "leak_check.h"

namespace {

// A device-independent bitmap as a module stores it: the 40-byte header, the
// colour table, rows bottom-up padded to 4 bytes. All pixels index 0.
std::vector<BYTE> MakeDib(int width, int height, int bitsPerPixel) {
    const int colours = 1 << bitsPerPixel;
    // Rounds a row up to whole 32-bit words: 48 pixels of 1 bit give 79 / 32 = 2 words, so 8
    // bytes; 48 pixels of 4 bits give 24 bytes, and 32 pixels of 1 bit give 4.
    const int rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    std::vector<BYTE> dib;
    auto put = [&dib](std::uint32_t value, int bytes) {
        // Low byte first, as the format wants, whatever the host's byte order: 40 in 4 bytes
        // becomes 40, 0, 0, 0.
        for (int i = 0; i < bytes; ++i) dib.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    // A positive height is what marks the rows as stored bottom-up.
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bitsPerPixel), 2);
    put(0, 4);
    put(static_cast<std::uint32_t>(rowBytes * height), 4);
    put(0, 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(colours), 4);
    put(0, 4);
    for (int i = 0; i < colours; ++i) put(i == 0 ? 0x000000 : 0xFFFFFF, 4);
    dib.resize(dib.size() + static_cast<std::size_t>(rowBytes * height), 0);
    return dib;
}

class SpriteBankTest : public ColonyFixture {
protected:
    void SetUp() override {
        ColonyFixture::SetUp();
        window_ = PlainWindow();
    }

    HWND PlainWindow() {
        WNDCLASS plain;
        plain.lpfnWndProc = DefWindowProc;
        plain.hInstance = hInstance;
        plain.lpszClassName = "ColonyTestWindow";
        RegisterClass(&plain);
        return CreateWindowEx(0, "ColonyTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                              HWND(), HMENU(), hInstance, 0);
    }

    // Made anew for each test; the two tests that restart the platform in a loop make a window of
    // their own each round.
    HWND window_;
};

// Row and column swap and the new row is counted from the far side, so the right edge becomes the
// top. A pixel at the top middle, x 24 and y 0, lands in row 23, column 0, at the left edge.
Pixels Turned90CounterClockwise(const Pixels& p) {
    Pixels out = Filled(48, 48, 0);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) out[47 - x][y] = p[y][x];
    }
    return out;
}

// The column of the highest insect pixel in one half of the picture: there
// an upright insect has the tip of one antenna.
double TopColumn(const Pixels& p, int firstColumn, int lastColumn) {
    // The first row with a pixel inside the range decides, and its pixels are averaged, so a tip
    // covering columns 14 and 15 gives 14.5. An empty range gives -1, less than any real column.
    for (int y = 0; y < 48; ++y) {
        double sum = 0;
        int count = 0;
        for (int x = firstColumn; x <= lastColumn; ++x) {
            if (p[y][x]) {
                sum += x;
                ++count;
            }
        }
        if (count) return sum / count;
    }
    return -1;
}

TEST_F(SpriteBankTest, ConstructionCompletesTheHeadingTables) {
    ASSERT_TRUE(BuildSpriteBank(window_));
    constexpr double degree = 3.14159265358979323846 / 180.0;
    for (int k = 0; k < HEADING_COUNT; ++k) {
        // The tables hold sines and cosines scaled by 1024 and rounded, one entry for every 10
        // degrees: entry 3 is 30 degrees, so its sine must be 512. The exact quarter turns are
        // repeated below as plain numbers, independent of the maths library.
        EXPECT_EQ(HeadingSin[k], std::lround(1024 * std::sin(10 * k * degree))) << k;
        EXPECT_EQ(HeadingCos[k], std::lround(1024 * std::cos(10 * k * degree))) << k;
    }
    EXPECT_EQ(HeadingSin[9], 1024);
    EXPECT_EQ(HeadingCos[9], 0);
    EXPECT_EQ(HeadingSin[18], 0);
    EXPECT_EQ(HeadingCos[18], -1024);
    EXPECT_EQ(HeadingSin[27], -1024);
    EXPECT_EQ(HeadingCos[27], 0);
    ReleaseSpriteBank();
}

TEST_F(SpriteBankTest, DerivedSpritesArePermutationsOfEarlierOnes) {
    ASSERT_TRUE(BuildSpriteBank(window_));
    struct Relation {
        int made;
        TransformResult (*transform)(HBITMAP, HBITMAP*);
        int from;
    };
    // With headings counted counter-clockwise from up in steps of 10 degrees, a transposition
    // takes heading h to 9 - h, a mirror to 36 - h and a row flip to 18 - h, modulo 36. So 4 gives
    // 5, 1 gives 35, and 35 gives 18 - 35 + 36 = 19. These stand in for rotations because the
    // upright insect is symmetric.
    const Relation relations[] = {
        {9, TransposeBitmap, 0}, {27, MirrorBitmap, 9},     {18, FlipBitmapRows, 0},
        {35, MirrorBitmap, 1},   {19, FlipBitmapRows, 35},  {5, TransposeBitmap, 4},
    };
    for (HBITMAP* sprites : {spriteBank.spritesA, spriteBank.spritesB}) {
        for (const Relation& r : relations) {
            SCOPED_TRACE(testing::Message() << r.made << " from " << r.from);
            HBITMAP expected;
            ASSERT_EQ(r.transform(sprites[r.from], &expected), XFORM_OK);
            EXPECT_EQ(RawBits(sprites[r.made]), RawBits(expected));
        }
    }
    ReleaseSpriteBank();
}

TEST_F(SpriteBankTest, EverySpriteFacesItsHeading) {
    ASSERT_TRUE(BuildSpriteBank(window_));
    for (HBITMAP* sprites : {spriteBank.spritesA, spriteBank.spritesB}) {
        const Pixels up = ReadPixels(sprites[0]);
        // The expected pictures come from turning the upright sprite pixel by pixel, not from the
        // bank's own transforms, so a transform that is wrong in itself shows up here. Nine
        // headings make one quarter turn.
        const Pixels left = Turned90CounterClockwise(up);
        const Pixels down = Turned90CounterClockwise(left);
        const Pixels right = Turned90CounterClockwise(down);
        EXPECT_EQ(ReadPixels(sprites[9]), left);
        EXPECT_EQ(ReadPixels(sprites[18]), down);
        EXPECT_EQ(ReadPixels(sprites[27]), right);
        // turned 10 degrees counter-clockwise, both antenna tips move left
        const Pixels turnedLeft = ReadPixels(sprites[1]);
        const Pixels turnedRight = ReadPixels(sprites[35]);
        EXPECT_LT(TopColumn(turnedLeft, 0, 23), TopColumn(up, 0, 23));
        EXPECT_LT(TopColumn(turnedLeft, 24, 47), TopColumn(up, 24, 47));
        EXPECT_GT(TopColumn(turnedRight, 0, 23), TopColumn(up, 0, 23));
        EXPECT_GT(TopColumn(turnedRight, 24, 47), TopColumn(up, 24, 47));
        // sprite polarity: the insect is 1, the background 0
        EXPECT_EQ(up[0][0], 0);
        EXPECT_GT(CountOnes(up), 200);
    }
    ReleaseSpriteBank();
}

TEST_F(SpriteBankTest, EraseTileIsBlankAndTheSpriteContextHoldsTheFirstSprite) {
    ASSERT_TRUE(BuildSpriteBank(window_));
    const BITMAP tile = Describe(spriteBank.eraseTile);
    EXPECT_EQ(tile.bmWidth, 48);
    EXPECT_EQ(tile.bmHeight, 48);
    EXPECT_EQ(tile.bmPlanes * tile.bmBitsPixel, 1);
    EXPECT_EQ(CountOnes(ReadPixels(spriteBank.eraseTile)), 0);

    // SelectObject returns the bitmap it replaces, so selecting another sprite reveals which one
    // the context held.
    EXPECT_EQ(HBITMAP(SelectObject(spriteBank.spriteDC, spriteBank.spritesA[1])),
              spriteBank.spritesA[0]);
    // Selecting the tile over itself leaves the context as it was and still reports what was in
    // it.
    EXPECT_EQ(HBITMAP(SelectObject(spriteBank.eraseDC, spriteBank.eraseTile)),
              spriteBank.eraseTile);
    for (int k = 0; k < HEADING_COUNT; ++k) {
        EXPECT_TRUE(spriteBank.spritesA[k]) << k;
        EXPECT_TRUE(spriteBank.spritesB[k]) << k;
    }
    ReleaseSpriteBank();
}

TEST_F(SpriteBankTest, ReleaseLeavesNothingAndCanRunTwice) {
    const headless::ObjectCounts before = headless::Counts();
    ASSERT_TRUE(BuildSpriteBank(window_));
    // Two poses of 36 sprites and the erase tile make 73. The loaded source images are not among
    // them, so the build must have freed them by the time it returns.
    EXPECT_EQ(headless::Counts().bitmaps, before.bitmaps + 73);
    EXPECT_EQ(headless::Counts().memoryDCs, before.memoryDCs + 2);
    ReleaseSpriteBank();
    ReleaseSpriteBank();
    EXPECT_TRUE(NothingLeftSince(before));
}

TEST_F(SpriteBankTest, MissingSecondImageMakesNoSprite) {
    const int bitmapsBefore = headless::Counts().bitmaps;
    headless::RemoveBitmapResource("ZIKS2");
    // The first image loads and the second does not. Both sprite arrays must stay empty, so no
    // inversion may be made until both images are there.
    EXPECT_FALSE(BuildSpriteBank(window_));
    EXPECT_EQ(headless::Counts().bitmaps, bitmapsBefore);  // "ziks" was released
    EXPECT_FALSE(spriteBank.spritesA[0]);
    EXPECT_FALSE(spriteBank.spritesB[0]);
    ReleaseSpriteBank();
    EXPECT_EQ(headless::Counts().invalidDeletes, 0);
}

TEST_F(SpriteBankTest, WrongSizedImageStopsAtTheFirstRotation) {
    const int bitmapsBefore = headless::Counts().bitmaps;
    // Only the first image has the wrong size, yet the second pose gets no rotations either: the
    // build ends at the first one that fails.
    headless::OverrideBitmapResource("ZIKS", MakeDib(32, 32, 1));
    EXPECT_FALSE(BuildSpriteBank(window_));
    // both inversions were made; the sources are gone
    EXPECT_TRUE(spriteBank.spritesA[0]);
    EXPECT_TRUE(spriteBank.spritesB[0]);
    for (int k = 1; k < HEADING_COUNT; ++k) {
        EXPECT_FALSE(spriteBank.spritesA[k]) << k;
        EXPECT_FALSE(spriteBank.spritesB[k]) << k;
    }
    EXPECT_FALSE(spriteBank.eraseTile);
    EXPECT_FALSE(spriteBank.spriteDC);
    EXPECT_FALSE(spriteBank.eraseDC);
    EXPECT_EQ(headless::Counts().bitmaps, bitmapsBefore + 2);
    ReleaseSpriteBank();
    EXPECT_EQ(headless::Counts().bitmaps, bitmapsBefore);
    EXPECT_EQ(headless::Counts().invalidDeletes, 0);
}

TEST_F(SpriteBankTest, ColourImageMakesNoSprite) {
    const int bitmapsBefore = headless::Counts().bitmaps;
    // The size is right this time, but 4 bits per pixel must be refused before even the first
    // inversion.
    headless::OverrideBitmapResource("ZIKS", MakeDib(48, 48, 4));
    EXPECT_FALSE(BuildSpriteBank(window_));
    EXPECT_FALSE(spriteBank.spritesA[0]);
    EXPECT_FALSE(spriteBank.spritesB[0]);
    EXPECT_EQ(headless::Counts().bitmaps, bitmapsBefore);
    ReleaseSpriteBank();
    EXPECT_EQ(headless::Counts().invalidDeletes, 0);
}

// Whichever call fails, construction stops there (or, for the erase tile and
// the contexts, goes on), and the release leaves nothing behind and deletes
// nothing twice.
TEST_F(SpriteBankTest, AnyFailingCallLeavesNothingAfterRelease) {
    using headless::Operation;
    for (Operation op : {Operation::LoadBitmap, Operation::GetObject, Operation::GlobalAlloc,
                         Operation::GlobalLock, Operation::GetBitmapBits, Operation::CreateBitmap,
                         Operation::CreateCompatibleDC}) {
        // One hundred rounds reach past the last call even of GlobalAlloc, which a build makes 91
        // times. In rounds beyond the last call nothing fails, and they check an ordinary build
        // and release.
        for (int nth = 1; nth <= 100; ++nth) {
            SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(op) << " call "
                                            << nth);
            StartPlatform(640, 480);
            HWND window = PlainWindow();
            const headless::ObjectCounts before = headless::Counts();
            headless::FailOperation(op, nth);
            const bool built = BuildSpriteBank(window);
            // Cleared before the release, so that an unused failure cannot strike there or in a
            // later round.
            headless::ClearFailures();
            // A build can also succeed although a call failed, because the tile and the contexts
            // are optional; these checks hold only when a sprite could not be made.
            if (!built) {
                EXPECT_FALSE(spriteBank.eraseTile);
                EXPECT_FALSE(spriteBank.spriteDC);
                EXPECT_FALSE(spriteBank.eraseDC);
                EXPECT_FALSE(spriteBank.spritesB[26]);  // the last one made
            }
            ReleaseSpriteBank();
            ASSERT_TRUE(NothingLeftSince(before));
        }
    }
}

TEST_F(SpriteBankTest, NoMemoryForTheEraseTileStillBuildsTheBank) {
    // the erase tile's block is the last global allocation of the construction
    int allocations = 0;
    for (int nth = 1; nth <= 200 && allocations == 0; ++nth) {
        StartPlatform(640, 480);
        HWND window = PlainWindow();
        headless::FailOperation(headless::Operation::GlobalAlloc, nth);
        // Failing any earlier allocation costs a sprite and fails the build, so the first round
        // that succeeds gives the number of the tile's own allocation.
        if (BuildSpriteBank(window)) allocations = nth;
        headless::ClearFailures();
        if (allocations) {
            // The missing tile proves that the failure did strike, and that the build did not
            // succeed merely because nth had passed the last allocation.
            EXPECT_FALSE(spriteBank.eraseTile);
            EXPECT_TRUE(spriteBank.spriteDC);
            EXPECT_TRUE(spriteBank.eraseDC);
            EXPECT_TRUE(spriteBank.spritesB[26]);
        }
        ReleaseSpriteBank();
        EXPECT_EQ(headless::Counts().invalidDeletes, 0);
    }
    // 2 inversions, 8 rotations, 10 transpositions, 18 mirrors, 34 flips, the tile
    EXPECT_EQ(allocations, 2 + 8 * 2 + 10 * 2 + 18 + 34 + 1);
}

}  // namespace
