/*
 * Checks the sprite transforms pixel by pixel against small pictures built in memory. Most tests
 * make a source with MakeBitmap, run a transform through Apply or Rotate, and compare the result
 * with ReadPixels, which gives the picture, or RawBits, which also shows the padding. The later
 * tests cover refusals and failures through the return code, an out-parameter preset to a
 * sentinel, and the platform's object counts. They rely on the headless platform to make a chosen
 * call fail.
 */
#include "colony/bitmap_transforms.h"

#include <functional>

#include "colony_fixture.h"

namespace {

using TransformsTest = ColonyFixture;

// A picture with no symmetry, so that every transform shows.
Pixels Scribble(int width, int height) {
    // For example x 2, y 1 gives 29 % 5 = 4 and so 0, while x 1, y 2 gives 35 % 5 = 0 and so 1:
    // the picture differs from its own transpose.
    Pixels pixels = Filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[y][x] = ((x * 7 + y * 13 + x * y) % 5) < 2;
    }
    return pixels;
}

HBITMAP Apply(TransformResult (*transform)(HBITMAP, HBITMAP*), HBITMAP source) {
    HBITMAP result;
    EXPECT_EQ(transform(source, &result), XFORM_OK);
    return result;
}

// RotateBitmap takes an angle as well and so does not fit the function pointer of Apply.
HBITMAP Rotate(HBITMAP source, int angle) {
    HBITMAP result;
    EXPECT_EQ(RotateBitmap(source, angle, &result), XFORM_OK);
    return result;
}

TEST_F(TransformsTest, InvertTwiceRestoresAndComplementsPaddingToo) {
    HBITMAP source = MakeBitmap(Scribble(48, 48));
    HBITMAP twice = Apply(InvertBitmap, Apply(InvertBitmap, source));
    EXPECT_EQ(RawBits(twice), RawBits(source));

    // 40 pixels wide: 6 bytes a row, the last one padding
    HBITMAP blank = MakeBitmap(Filled(40, 3, 0));
    HBITMAP inverted = Apply(InvertBitmap, blank);
    // Three rows of 6 bytes make the 18 bytes; an inversion that stopped at column 40 would leave
    // the padding byte of each row at 0.
    EXPECT_EQ(RawBits(inverted), std::vector<BYTE>(18, 0xFF));
    EXPECT_EQ(CountOnes(ReadPixels(blank)), 0);  // the source is unchanged
}

// With 47 rows, row y comes from row 46 - y, so row 23 is its own partner and must come through
// unchanged.
TEST_F(TransformsTest, FlipReversesRowsAndKeepsTheMiddleRowOfAnOddHeight) {
    const Pixels scribble = Scribble(48, 47);
    HBITMAP source = MakeBitmap(scribble);
    const Pixels flipped = ReadPixels(Apply(FlipBitmapRows, source));
    for (int y = 0; y < 47; ++y) EXPECT_EQ(flipped[y], scribble[46 - y]) << "row " << y;
    EXPECT_EQ(flipped[23], scribble[23]);
    EXPECT_EQ(RawBits(Apply(FlipBitmapRows, Apply(FlipBitmapRows, source))), RawBits(source));
}

TEST_F(TransformsTest, MirrorReversesEveryRow) {
    Pixels onlyFirst = Filled(48, 2, 0);
    // A single pixel in the second row: it must move from column 0 to column 47 and stay in its
    // row.
    onlyFirst[1][0] = 1;
    const Pixels mirrored = ReadPixels(Apply(MirrorBitmap, MakeBitmap(onlyFirst)));
    Pixels onlyLast = Filled(48, 2, 0);
    onlyLast[1][47] = 1;
    EXPECT_EQ(mirrored, onlyLast);

    const Pixels scribble = Scribble(48, 48);
    HBITMAP source = MakeBitmap(scribble);
    const Pixels once = ReadPixels(Apply(MirrorBitmap, source));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) ASSERT_EQ(once[y][x], scribble[y][47 - x]);
    }
    EXPECT_EQ(RawBits(Apply(MirrorBitmap, Apply(MirrorBitmap, source))), RawBits(source));
}

TEST_F(TransformsTest, TransposeReflectsAboutTheMainDiagonal) {
    const Pixels scribble = Scribble(48, 48);
    HBITMAP source = MakeBitmap(scribble);
    const Pixels once = ReadPixels(Apply(TransposeBitmap, source));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) ASSERT_EQ(once[y][x], scribble[x][y]);
    }
    EXPECT_EQ(RawBits(Apply(TransposeBitmap, Apply(TransposeBitmap, source))), RawBits(source));
}

// Only the left 48 by 48 square is transposed. The result keeps the 64 by 48 size, its columns 48
// to 63 are 0, and the source's pixels from those columns do not appear in it.
TEST_F(TransformsTest, TransposeOfAWideSourceKeepsItsGeometry) {
    const Pixels scribble = Scribble(64, 48);
    HBITMAP result = Apply(TransposeBitmap, MakeBitmap(scribble));
    const BITMAP d = Describe(result);
    EXPECT_EQ(d.bmWidth, 64);
    EXPECT_EQ(d.bmHeight, 48);
    const Pixels pixels = ReadPixels(result);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) ASSERT_EQ(pixels[y][x], scribble[x][y]);
        for (int x = 48; x < 64; ++x) ASSERT_EQ(pixels[y][x], 0);
    }
}

// Rotation also complements: a source of ones gives all zeros, and a source of zeros gives ones.
// Destination pixels whose source falls outside the square stay 0, so counting the ones over a
// zero source counts the sampled pixels: at 10 degrees 2136 of 2304, which leaves out 168, the
// corner (0, 0) among them.
TEST_F(TransformsTest, RotationOfPlainSources) {
    struct Case {
        int angle;
        int sampled;  // destination pixels whose source lies inside the square
    };
    for (const Case c : {Case{10, 2136}, Case{20, 2022}, Case{30, 1950}, Case{40, 1914}}) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(CountOnes(ReadPixels(Rotate(MakeBitmap(Filled(48, 48, 1)), c.angle))), 0);
        const Pixels fromBlack = ReadPixels(Rotate(MakeBitmap(Filled(48, 48, 0)), c.angle));
        EXPECT_EQ(CountOnes(fromBlack), c.sampled);
        if (c.angle == 10) {
            EXPECT_EQ(fromBlack[0][24], 1);
            EXPECT_EQ(fromBlack[0][0], 0);
        }
    }
}

TEST_F(TransformsTest, RotationSamplesWithFloorDivision) {
    // destination (x, y) takes source (sx, sy) at 10 degrees
    struct Case {
        int x, y, sx, sy;
    };
    // The source is 1 except at one pixel, and the complement makes a destination pixel 1 only
    // where it reads that 0. A 1 at (x, y) thus proves that it samples (sx, sy).
    for (const Case c : {Case{24, 0, 28, 0}, Case{24, 27, 23, 27}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Pixels source = Filled(48, 48, 1);
        source[c.sy][c.sx] = 0;
        EXPECT_EQ(ReadPixels(Rotate(MakeBitmap(source), 10))[c.y][c.x], 1);
    }
    // truncation toward zero would take column 24 for (24, 27)
    Pixels source = Filled(48, 48, 1);
    // Three rows below the centre the column offset is about -3 * sin 10, or -0.52: floor gives -1
    // and column 23, so a mark in column 24 must not show at this destination.
    source[27][24] = 0;
    EXPECT_EQ(ReadPixels(Rotate(MakeBitmap(source), 10))[27][24], 0);
}

TEST_F(TransformsTest, RotationTurnsCounterClockwiseAboutTheCentre) {
    // a bar pointing up from the centre ends up pointing up and to the left
    Pixels source = Filled(48, 48, 1);
    // The bar is drawn in zeros, which rotation turns into ones; the unsampled pixels are 0 and do
    // not disturb the count.
    for (int y = 2; y <= 20; ++y) source[y][24] = 0;
    const Pixels turned = ReadPixels(Rotate(MakeBitmap(source), 40));
    int leftOfCentre = 0;
    int rightOfCentre = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 48; ++x) {
            // The conditional picks which counter is incremented; column 24 itself counts as
            // right.
            if (turned[y][x]) (x < 24 ? leftOfCentre : rightOfCentre) += 1;
        }
    }
    EXPECT_GT(leftOfCentre, 10);
    EXPECT_EQ(rightOfCentre, 0);

    const Pixels scribble = Scribble(48, 48);
    for (int angle : {10, 20, 30, 40}) {
        // The centre pixel maps to itself at each angle. The scribble is 1 there, from 1056 % 5 =
        // 1, so the complement expected is 0.
        EXPECT_EQ(ReadPixels(Rotate(MakeBitmap(scribble), angle))[24][24], 1 - scribble[24][24]);
    }
}

TEST_F(TransformsTest, RotationRefusesBadAnglesAndSizes) {
    const HBITMAP sentinel = HBITMAP::FromWord(0x7777);
    HBITMAP sprite = MakeBitmap(Filled(48, 48, 0));
    // 45 and 50 lie just beyond the angles 10 to 40 used above, and 48 by 47 below is one row
    // short. The sentinel shows that a refusal leaves the out-parameter alone.
    for (int angle : {0, 5, 45, 50, -10}) {
        HBITMAP result = sentinel;
        EXPECT_EQ(RotateBitmap(sprite, angle, &result), XFORM_NO_PIXELS) << angle;
        EXPECT_EQ(result, sentinel);
    }
    for (const Pixels& wrong : {Filled(32, 32, 0), Filled(48, 47, 0)}) {
        HBITMAP result = sentinel;
        EXPECT_EQ(RotateBitmap(MakeBitmap(wrong), 10, &result), XFORM_BAD_FORMAT);
        EXPECT_EQ(result, sentinel);
    }
    // the memory shortage is found before the bad angle
    headless::FailOperation(headless::Operation::GlobalAlloc);
    HBITMAP result = sentinel;
    EXPECT_EQ(RotateBitmap(sprite, 45, &result), XFORM_NO_MEMORY);
    EXPECT_EQ(headless::Counts().globalBlocks, 0);
}

TEST_F(TransformsTest, ColourSourcesAreRefusedByEveryTransform) {
    // At 4 bits a pixel, a row of 48 takes 24 bytes.
    const std::vector<BYTE> bits(48 * 24, 0);
    HBITMAP colour = CreateBitmap(48, 48, 1, 4, bits.data());
    ASSERT_TRUE(colour);
    const HBITMAP sentinel = HBITMAP::FromWord(0x7777);
    // The last entry pairs a colour source with an angle that is refused too: XFORM_BAD_FORMAT
    // shows that the format is tested before the angle.
    const std::function<TransformResult(HBITMAP*)> transforms[] = {
        [&](HBITMAP* r) { return InvertBitmap(colour, r); },
        [&](HBITMAP* r) { return FlipBitmapRows(colour, r); },
        [&](HBITMAP* r) { return MirrorBitmap(colour, r); },
        [&](HBITMAP* r) { return TransposeBitmap(colour, r); },
        [&](HBITMAP* r) { return RotateBitmap(colour, 10, r); },
        [&](HBITMAP* r) { return RotateBitmap(colour, 45, r); },
    };
    for (const auto& transform : transforms) {
        HBITMAP result = sentinel;
        EXPECT_EQ(transform(&result), XFORM_BAD_FORMAT);
        EXPECT_EQ(result, sentinel);
    }
}

// Every failure of the frame, for a one-block and a two-block transform: the
// code, the out-parameter, the source and the working memory.
TEST_F(TransformsTest, FailuresGiveTheirCodeAndReleaseEverything) {
    using headless::Operation;
    // nth picks which call of op fails. Cases marked twoBlocksOnly are skipped for InvertBitmap,
    // which makes no second call that could fail.
    struct Case {
        const char* what;
        Operation op;
        int nth;
        bool twoBlocksOnly;
        TransformResult code;
    };
    const Case cases[] = {
        {"no description", Operation::GetObject, 1, false, XFORM_NO_INFO},
        {"no first block", Operation::GlobalAlloc, 1, false, XFORM_NO_MEMORY},
        {"no second block", Operation::GlobalAlloc, 2, true, XFORM_NO_MEMORY},
        {"first lock fails", Operation::GlobalLock, 1, false, XFORM_NO_MEMORY},
        {"second lock fails", Operation::GlobalLock, 2, true, XFORM_NO_MEMORY},
        {"no pixels", Operation::GetBitmapBits, 1, false, XFORM_NO_PIXELS},
        {"no new bitmap", Operation::CreateBitmap, 1, false, XFORM_NO_BITMAP},
    };
    struct Subject {
        const char* name;
        bool twoBlocks;
        std::function<TransformResult(HBITMAP, HBITMAP*)> run;
    };
    const Subject subjects[] = {
        {"invert", false, InvertBitmap},
        {"transpose", true, TransposeBitmap},
        {"rotate", true, [](HBITMAP s, HBITMAP* r) { return RotateBitmap(s, 30, r); }},
    };
    const HBITMAP sentinel = HBITMAP::FromWord(0x7777);
    for (const Subject& subject : subjects) {
        for (const Case& c : cases) {
            if (c.twoBlocksOnly && !subject.twoBlocks) continue;
            SCOPED_TRACE(testing::Message() << subject.name << ": " << c.what);
            // Each round starts from a fresh platform. The source and its bytes are taken before
            // the failure is set, since MakeBitmap and RawBits use CreateBitmap, GetObject and
            // GetBitmapBits themselves; for the same reason the failures are cleared before
            // RawBits reads the source again.
            headless::Reset(ProgramModule());
            HBITMAP source = MakeBitmap(Scribble(48, 48));
            const std::vector<BYTE> before = RawBits(source);
            const int bitmapsBefore = headless::Counts().bitmaps;
            headless::FailOperation(c.op, c.nth);
            HBITMAP result = sentinel;
            EXPECT_EQ(subject.run(source, &result), c.code);
            headless::ClearFailures();
            // Only a failed CreateBitmap reaches the out-parameter, which then holds the null
            // handle; the other failures leave the sentinel.
            EXPECT_EQ(result, c.code == XFORM_NO_BITMAP ? HBITMAP() : sentinel);
            EXPECT_EQ(headless::Counts().globalBlocks, 0);
            EXPECT_EQ(headless::Counts().bitmaps, bitmapsBefore);
            EXPECT_EQ(RawBits(source), before);
        }
    }
    HBITMAP result = sentinel;
    // A handle that names no bitmap has no description, so it gives the same code as a failing
    // GetObject.
    EXPECT_EQ(InvertBitmap(HBITMAP::FromWord(0x7FFF), &result), XFORM_NO_INFO);
    EXPECT_EQ(result, sentinel);
}

}  // namespace
