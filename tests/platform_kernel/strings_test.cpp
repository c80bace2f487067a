// The string functions over Windows-1252, LoadString and the charset
// conversions.
#include <cstring>
#include <string>

#include "kernel_fixture.h"
#include "platform/core/kernel/charset.h"

namespace {

using StringsTest = KernelTest;

TEST(AnsiUpperTest, UpperCasesAsciiAndTheAccentedLetters) {
    struct Case {
        const char* text;
        const char* upper;
    };
    const Case cases[] = {
        {"abc xyz", "ABC XYZ"},
        {"ABC 123 !@[]`{}~", "ABC 123 !@[]`{}~"},
        {"\xE0\xE9\xEF\xF6\xF8\xFD\xFE", "\xC0\xC9\xCF\xD6\xD8\xDD\xDE"},  // àéïöøýþ
        {"\xF7\xD7", "\xF7\xD7"},                    // ÷ and × are no letters
        {"\x9A\x9C\x9E\xFF", "\x9A\x9C\x9E\xFF"},    // š œ ž ÿ have no capitals
        {"\x8A\x8C\x8E\x9F", "\x8A\x8C\x8E\x9F"},    // nor lower case: Š Œ Ž Ÿ stay
        {"\xDF\xB5\xAA", "\xDF\xB5\xAA"},            // ß µ ª keep their form
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(AnsiUpper(text.data()), text.data());
        EXPECT_EQ(text, c.upper) << c.text;
    }
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
    // over every byte: the 26 letters and the 30 accented ones change, no other
    int changed = 0;
    for (int c = 1; c < 256; ++c) {
        char text[2] = {static_cast<char>(c), 0};
        AnsiUpper(text);
        if (static_cast<unsigned char>(text[0]) != c) {
            ++changed;
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) << std::hex << c;
        }
    }
    EXPECT_EQ(changed, 26 + 30);
}

TEST(LstrcmpiTest, ComparesWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"/s", "/S", 0},
        {"/s", "/s ", -1},
        {"ScreenSaver.Ziks", "SCREENSAVER.ZIKS", 0},
        {"\xE9t\xE9", "\xC9T\xC9", 0},     // été ÉTÉ
        {"\xFF", "\x9F", 1},               // ÿ is no small Ÿ
        {"\x9A", "\x8A", 1},               // nor š a small Š
        {"\xF7", "\xD7", 1},               // ÷ and × differ
        {"abc", "abd", -1},
        {"b", "A", 1},
        {"", "", 0},
        {"", "a", -1},
        {"\xE0", "a", 1},                  // compared as unsigned codes
    };
    for (const Case& c : cases) {
        int result = lstrcmpi(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
        int reverse = lstrcmpi(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
    EXPECT_EQ(lstrlen("control.ini"), 11);
    EXPECT_EQ(lstrlen(""), 0);
}

TEST(WsprintfTest, FormatsSixteenBitNumbers) {
    struct Case {
        const char* format;
        int value;
        const char* text;
    };
    // The value is cut to 16 bits before it is printed: 65536 gives 0, and 32768 as a signed
    // number is 32768 - 65536 = -32768. Formats other than %u, %d and %% are copied as they stand,
    // as is a percent sign at the end.
    const Case cases[] = {
        {"%u", 30, "30"},
        {"%u", 0, "0"},
        {"%u", 65535, "65535"},
        {"%u", -1, "65535"},
        {"%u", 65536, "0"},
        {"%d", -5, "-5"},
        {"%d", 32767, "32767"},
        {"%d", 32768, "-32768"},
        {"%d", 65535, "-1"},
        {"Between 1 and %d.", 30, "Between 1 and 30."},
        {"100%% %d", 7, "100% 7"},
        {"%x %s %", 7, "%x %s %"},
        {"no number", 7, "no number"},
    };
    for (const Case& c : cases) {
        char buffer[64] = "untouched";
        // The result is the length of the text without its terminator.
        EXPECT_EQ(wsprintf(buffer, c.format, c.value), static_cast<int>(std::string(c.text).size()))
            << c.format;
        EXPECT_STREQ(buffer, c.text) << c.format << " with " << c.value;
    }
}

TEST_F(StringsTest, LoadStringCopiesAtMostCapacityLessOne) {
    char buffer[40];
    EXPECT_EQ(LoadString(instance, 1007, buffer, sizeof buffer), 16);
    EXPECT_STREQ(buffer, "ScreenSaver.Ziks");
    // Seven bytes hold six characters and the terminator, so the 16 characters are cut to "Screen"
    // and the result is the length after the cut.
    EXPECT_EQ(LoadString(instance, 1007, buffer, 7), 6);
    EXPECT_STREQ(buffer, "Screen");
    EXPECT_EQ(LoadString(instance, 1001, buffer, 13), 11);  // "control.ini" in its 13 bytes
    EXPECT_STREQ(buffer, "control.ini");
    EXPECT_EQ(LoadString(instance, 1001, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadString(instance, 1001, buffer, 0), 0);
}

TEST_F(StringsTest, LoadStringGivesAnEmptyBufferWhenItFails) {
    char buffer[40] = "stale";
    EXPECT_EQ(LoadString(instance, 4242, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The buffer is filled again before each way of failing: an unknown id, a handle of no module
    // and an injected failure. Each has to empty it by itself.
    std::strcpy(buffer, "stale");
    EXPECT_EQ(LoadString(HINSTANCE::FromWord(0x7777), 1007, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "stale");
    headless::FailOperation(headless::Operation::LoadString);
    EXPECT_EQ(LoadString(instance, 1007, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The injected failure was used up by the call before.
    EXPECT_EQ(LoadString(instance, 1007, buffer, sizeof buffer), 16);
}

TEST(CharsetTest, Windows1252RoundTripsThroughUtf8) {
    std::string all;
    // Starts at 1 to leave out the terminator and covers the other 255 bytes, so those to which
    // Windows-1252 assigns no character have to come back unchanged too.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(platform::Utf8ToWindows1252(platform::Windows1252ToUtf8(all)), all);
    EXPECT_EQ(platform::Windows1252ToUtf8("\x80\xE9\x9F"), "\u20AC\u00E9\u0178");
    EXPECT_EQ(platform::Windows1252ToUtf8("Scurrimps"), "Scurrimps");
}

TEST(CharsetTest, CharactersOutsideWindows1252BecomeZero) {
    using platform::Utf8ToWindows1252;
    // The length is given because the literal would otherwise end at its NUL, after the "a".
    EXPECT_EQ(Utf8ToWindows1252("a\u4E2Db"), std::string("a\0b", 3));
    EXPECT_EQ(Utf8ToWindows1252("\U0001F600"), std::string(1, '\0'));
    EXPECT_EQ(Utf8ToWindows1252("\xC3"), std::string(1, '\0'));             // cut short
    // Each byte of the overlong form becomes a zero of its own, while the valid three bytes of the
    // euro sign below make one character.
    EXPECT_EQ(Utf8ToWindows1252("\xC0\xAF"), std::string(2, '\0'));         // overlong
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82\xAC!"), "\x80!");
    EXPECT_EQ(platform::Windows1252OfCodePoint(0x2122), 0x99);
    // Code point 0x80 is a control character; the byte 0x80 belongs to the euro sign, U+20AC, so
    // there is nothing to map it to.
    EXPECT_EQ(platform::Windows1252OfCodePoint(0x0080), 0);
}

}  // namespace
