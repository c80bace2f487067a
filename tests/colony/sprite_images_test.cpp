// The two source images as files, and as the module holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/module.h"
#include "case_names.h"

namespace {

// Binary mode keeps bytes that look like line ends unchanged. A file that cannot be opened gives
// an empty vector, which the size check in the first test reports.
std::vector<std::uint8_t> ReadFile(const std::string& name) {
    std::ifstream file(std::string(SCURRIMPS_RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    // The cast comes before the shift so that a high top byte is not shifted into the sign of an
    // int. The bytes 190, 1, 0, 0 give 190 + 256 = 446.
    for (int i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// 1 where the insect is (colour index 0), rows from the top.
std::vector<std::vector<int>> Insect(const std::vector<std::uint8_t>& file) {
    std::vector<std::vector<int>> insect(48, std::vector<int>(48));
    for (int y = 0; y < 48; ++y) {
        // Pixels start at byte 62 and the bottom row comes first, so y 0 is read from 62 + 47 * 8
        // = 438 and y 47 from 62. The file must hold all 48 rows.
        const std::size_t row = 62 + static_cast<std::size_t>(47 - y) * 8;
        // The leftmost pixel is the highest bit: x 10 is bit 5 of byte 1. Comparing with 0 turns
        // colour index 0 into 1.
        for (int x = 0; x < 48; ++x) insect[y][x] = ((file[row + x / 8] >> (7 - x % 8)) & 1) == 0;
    }
    return insect;
}

class SpriteImage : public ::testing::TestWithParam<const char*> {};

TEST_P(SpriteImage, IsA48By48OneBitBmp) {
    const std::vector<std::uint8_t> file = ReadFile(GetParam());
    // 14 bytes of file header, 40 of info header, 8 of colour table and 48 rows of 8 bytes make
    // 446. It is an ASSERT because the checks below index into the file.
    ASSERT_EQ(file.size(), 446u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LittleEndian(file, 2, 4), 446u);   // file size
    EXPECT_EQ(LittleEndian(file, 10, 4), 62u);   // pixel offset
    EXPECT_EQ(LittleEndian(file, 14, 4), 40u);   // info header
    EXPECT_EQ(LittleEndian(file, 18, 4), 48u);   // width
    EXPECT_EQ(LittleEndian(file, 22, 4), 48u);   // height, positive: bottom-up
    EXPECT_EQ(LittleEndian(file, 26, 2), 1u);    // planes
    EXPECT_EQ(LittleEndian(file, 28, 2), 1u);    // bits per pixel
    EXPECT_EQ(LittleEndian(file, 30, 4), 0u);    // no compression
    EXPECT_EQ(LittleEndian(file, 34, 4), 384u);  // image size
    EXPECT_EQ(LittleEndian(file, 54, 4), 0x000000u);  // index 0 black
    EXPECT_EQ(LittleEndian(file, 58, 4), 0xFFFFFFu);  // index 1 white
    for (int row = 0; row < 48; ++row) {
        // The 48 pixels fill 6 bytes; the last two only pad the row to a multiple of 4 and must be
        // zero.
        EXPECT_EQ(file[62 + row * 8 + 6], 0) << row;
        EXPECT_EQ(file[62 + row * 8 + 7], 0) << row;
    }
}

TEST_P(SpriteImage, IsABlackInsectOnWhiteSymmetricAndClearOfTheCorners) {
    const auto insect = Insect(ReadFile(GetParam()));
    int count = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // The axis lies between columns 23 and 24. The sprite bank relies on this symmetry
            // when it makes headings by mirroring and transposing instead of rotating.
            EXPECT_EQ(insect[y][x], insect[y][47 - x]) << x << "," << y;
            count += insect[y][x];
            // inside the circle that every rotation keeps whole
            const int dx = x - 24, dy = y - 24;
            // Column 1 in row 24 is 23 away from the centre and passes; column 0 is 24 away and
            // fails.
            if (insect[y][x]) {
                EXPECT_LE(dx * dx + dy * dy, 23 * 23) << x << "," << y;
            }
        }
    }
    EXPECT_GT(count, 300);
    EXPECT_LT(count, 48 * 48 / 3);
    // head and antennae up: the insect is wider near the top than at the bottom
    auto width = [&insect](int y) {
        int first = 48, last = -1;
        for (int x = 0; x < 48; ++x) {
            if (insect[y][x]) {
                first = std::min(first, x);
                last = x;
            }
        }
        // The distance between the outermost pixels, gaps included, so two separate antenna tips
        // count as wide. A single pixel gives 0 and an empty row -1 - 48 = -49, which is how the
        // loops below recognise empty rows.
        return last - first;
    };
    int top = 0;
    while (top < 48 && width(top) < 0) ++top;
    int bottom = 47;
    while (bottom >= 0 && width(bottom) < 0) --bottom;
    EXPECT_GT(width(top), width(bottom));  // two antenna tips against the abdomen's end
}

INSTANTIATE_TEST_SUITE_P(BothPoses, SpriteImage, ::testing::Values("ziks.bmp", "ziks2.bmp"),
                         [](const auto& test) { return TestNameOf(test.param); });

TEST(SpriteImages, BothPosesShareTheBodyAndMoveTheLegs) {
    const auto a = Insect(ReadFile("ziks.bmp"));
    const auto b = Insect(ReadFile("ziks2.bmp"));
    // the central columns hold head, thorax and abdomen
    for (int y = 0; y < 48; ++y) {
        // Columns 21 to 26 are three mirrored pairs about the axis.
        for (int x = 21; x <= 26; ++x) EXPECT_EQ(a[y][x], b[y][x]) << x << "," << y;
    }
    int bodyRows = 0;
    // Equal columns could also both be empty, so the body must really fill more than 30 rows of
    // column 23.
    for (int y = 0; y < 48; ++y) bodyRows += a[y][23];
    EXPECT_GT(bodyRows, 30);
    int differing = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) differing += a[y][x] != b[y][x];
    }
    EXPECT_GT(differing, 60);
}

TEST(SpriteImages, TheModuleHoldsTheFilesWithoutTheirFileHeader) {
    const ModuleDefinition& module = ProgramModule();
    struct Expected {
        const char* name;
        const char* file;
    };
    for (const Expected e : {Expected{"ZIKS", "ziks.bmp"}, Expected{"ZIKS2", "ziks2.bmp"}}) {
        const BitmapResource* found = nullptr;
        for (std::size_t i = 0; i < module.bitmapCount; ++i) {
            if (std::strcmp(module.bitmaps[i].name, e.name) == 0) found = &module.bitmaps[i];
        }
        // Checked before found is used, and fatal, since a null pointer cannot be read below.
        ASSERT_NE(found, nullptr) << e.name;
        const std::vector<std::uint8_t> file = ReadFile(e.file);
        // A bitmap resource starts at the info header, so 446 - 14 = 432 bytes remain, and the
        // comparison skips the first 14 bytes of the file.
        ASSERT_EQ(found->size, 432u);
        EXPECT_EQ(std::vector<std::uint8_t>(found->dib, found->dib + found->size),
                  std::vector<std::uint8_t>(file.begin() + 14, file.end()));
    }
}

}  // namespace
