/*
 * Checks how a whole scale factor from 1 to 3 is chosen. A usable override wins, then a usable
 * Xft.dpi, then the density worked out from the screen's pixels and millimetres, and with none of
 * these the factor is 1. A value that cannot be used is passed over for the next source.
 */
#include <gtest/gtest.h>

#include "platform/x11/x11_scale.h"
#include "case_names.h"

namespace {

using x11::ChooseScale;
using x11::ScaleSources;

struct ScaleCase {
    const char* name;
    ScaleSources sources;
    // The expected factor is dpi / 96 rounded to the nearest whole number and held between 1 and
    // 3: 143 / 96 = 1.49 gives 1, 144 / 96 = 1.5 gives 2, 600 / 96 = 6.25 gives 3. A screen of
    // 1280 pixels over 226 mm comes to 143.9 and must still give 2, while an Xft.dpi of 143.9
    // gives 1.
    int scale;
};

// 1920 pixels over 508 mm is 96 dots per inch, over 254 mm 192.
const ScaleCase kScaleCases[] = {
    {"nothing known", {nullptr, nullptr, 0, 0}, 1},
    {"96 dpi screen", {nullptr, nullptr, 1920, 508}, 1},
    {"143 dpi screen", {nullptr, nullptr, 1430, 254}, 1},
    {"144 dpi screen", {nullptr, nullptr, 1440, 254}, 2},
    {"144 dpi in whole millimetres", {nullptr, nullptr, 1280, 226}, 2},
    {"192 dpi screen", {nullptr, nullptr, 1920, 254}, 2},
    {"239 dpi screen", {nullptr, nullptr, 2390, 254}, 2},
    {"240 dpi screen", {nullptr, nullptr, 2400, 254}, 3},
    {"15-inch 4K panel", {nullptr, nullptr, 3840, 332}, 3},
    {"Xft.dpi before the screen", {nullptr, "96", 1920, 254}, 1},
    {"Xft.dpi 192", {nullptr, "192", 1920, 508}, 2},
    {"Xft.dpi 143.9", {nullptr, "143.9", 0, 0}, 1},
    {"Xft.dpi 240", {nullptr, "240", 0, 0}, 3},
    {"Xft.dpi far above", {nullptr, "600", 0, 0}, 3},
    {"junk Xft.dpi: the screen", {nullptr, "high", 1920, 254}, 2},
    {"zero Xft.dpi: the screen", {nullptr, "0", 1920, 254}, 2},
    {"override first", {"3", "96", 1920, 508}, 3},
    {"override 1 on a dense screen", {"1", "192", 1920, 254}, 1},
    {"override 0 ignored", {"0", "192", 0, 0}, 2},
    {"override too large ignored", {"9", nullptr, 1920, 254}, 2},
    {"override with junk ignored", {"2x", nullptr, 1920, 508}, 1},
    {"empty override ignored", {"", "240", 0, 0}, 3},
};

class ScaleRule : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleRule, ChoosesTheFactor) {
    SCOPED_TRACE(GetParam().name);
    EXPECT_EQ(ChooseScale(GetParam().sources), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Sources, ScaleRule, ::testing::ValuesIn(kScaleCases), CaseName());

TEST(ScaleRule, DpiValuesParse) {
    EXPECT_EQ(x11::ParseDpi("192"), 192.0);
    EXPECT_EQ(x11::ParseDpi("120.5 "), 120.5);
    // The C library's strtod accepts these three as numbers, but none of them is a usable density.
    EXPECT_FALSE(x11::ParseDpi("-96"));
    EXPECT_FALSE(x11::ParseDpi("inf"));
    EXPECT_FALSE(x11::ParseDpi("nan"));
    EXPECT_FALSE(x11::ParseDpi(nullptr));
}

}  // namespace
