// DrawText's line layout with a measure of 10 units a character.
#include <gtest/gtest.h>

#include "platform/constants.h"
#include "platform/core/gdi/text_layout.h"

namespace {

using platform::LayOutText;
using platform::StripMnemonics;
using platform::TextLine;

// Feeds short labels to StripMnemonics and LayOutText with a measure that charges 10 units a
// character, so an expected width or break can be found by counting letters. StripMnemonics is
// checked alone first. LayOutText then runs with different DT_ flags and width limits, and its
// lines are compared by text, width and underlined positions. No device context or font takes
// part.
int TenEach(std::string_view text) { return static_cast<int>(text.size()) * 10; }

std::vector<std::string> Texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> texts;
    for (const TextLine& line : lines) texts.push_back(line.text);
    return texts;
}

TEST(TextLayoutTest, AmpersandMarksTheNextLetterAndDoubledIsLiteral) {
    struct Case {
        const char* text;
        const char* shown;
        // Indexes into the shown text, not the input: in "&&&x" the first two ampersands become
        // one, so x is marked at 1.
        std::vector<int> underlined;
    };
    const Case cases[] = {
        {"&OK", "OK", {0}},
        {"Set &Password...", "Set Password...", {4}},
        {"Fish && Chips", "Fish & Chips", {}},
        {"&&&x", "&x", {1}},
        {"end&", "end", {}},
        {"plain", "plain", {}},
    };
    for (const Case& c : cases) {
        TextLine line = StripMnemonics(c.text);
        EXPECT_EQ(line.text, c.shown) << c.text;
        EXPECT_EQ(line.underlined, c.underlined) << c.text;
    }
}

TEST(TextLayoutTest, NoPrefixKeepsAmpersands) {
    auto lines = LayOutText("A&B", DT_NOPREFIX, 1000, TenEach);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "A&B");
    EXPECT_TRUE(lines[0].underlined.empty());
    EXPECT_EQ(lines[0].width, 30);
}

TEST(TextLayoutTest, LineFeedsBreakLinesUnlessSingleLine) {
    const char* text = "Try\n\nagain.";
    // The empty line between two feeds is kept as a line of its own.
    EXPECT_EQ(Texts(LayOutText(text, DT_LEFT, 1000, TenEach)),
              (std::vector<std::string>{"Try", "", "again."}));
    EXPECT_EQ(Texts(LayOutText("a\r\nb", DT_LEFT, 1000, TenEach)), (std::vector<std::string>{"a", "b"}));
    // A single line drops the feeds without putting a blank in their place.
    EXPECT_EQ(Texts(LayOutText(text, DT_SINGLELINE, 1000, TenEach)),
              (std::vector<std::string>{"Tryagain."}));
}

TEST(TextLayoutTest, WordBreakWrapsAtBlanksWithinTheWidth) {
    // "The value for" is 13 characters, exactly 130 units, so a line may fill the whole limit. The
    // blank at the break belongs to neither line.
    auto lines = LayOutText("The value for Old Password", DT_WORDBREAK, 130, TenEach);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"The value for", "Old Password"}));
    EXPECT_EQ(lines[0].width, 130);

    // The long word measures 120 units against a limit of 50 and still stays whole, on a line of
    // its own.
    EXPECT_EQ(Texts(LayOutText("a verylongword b", DT_WORDBREAK, 50, TenEach)),
              (std::vector<std::string>{"a", "verylongword", "b"}));
    // DT_SINGLELINE wins over DT_WORDBREAK: 70 units stay on one line despite the limit of 30.
    EXPECT_EQ(Texts(LayOutText("one two", DT_WORDBREAK | DT_SINGLELINE, 30, TenEach)),
              (std::vector<std::string>{"one two"}));
}

TEST(TextLayoutTest, MnemonicsFollowTheirLetterOntoWrappedLines) {
    auto lines = LayOutText("Old &Password", DT_WORDBREAK, 80, TenEach);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "Password");
    // P is character 4 of the whole text but 0 of its own line, as positions are counted per line.
    EXPECT_EQ(lines[1].underlined, std::vector<int>{0});
    EXPECT_TRUE(lines[0].underlined.empty());
}

}  // namespace
