// The stored password form: fixed, shared with other savers, so every value
// here is exact.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <ostream>
#include <string>

#include "password/password_encoding.h"
#include "password/password_state.h"
#include "platform/headless/headless.h"
#include "case_names.h"

namespace {

std::string Encoded(std::string text) {
    // Encodes in place in the by-value copy, whose size stays as typed, so a zero byte written
    // inside would still count in a comparison.
    EncodePassword(text.data());
    return text;
}

// Takes an unsigned char because a signed one would make bytes from 0x80 up negative and fail the
// last three tests. Left out are the controls, blank, 0x7F to 0x90 and 0x93 to 0x9F, besides the
// three signs named.
bool IsAcceptable(unsigned char c) {
    return (c >= 0x21 && c <= 0x7E && c != '=' && c != '[' && c != ']') || c == 0x91 || c == 0x92 ||
           c >= 0xA0;
}

struct MixCase {
    // Wider than a byte so that a case can pass a k such as 0x103.
    unsigned ch;
    unsigned k;
    unsigned expected;
};

std::string NameOf(const MixCase& c) {
    char name[32];
    // %02X sets only a least width, so k 0x103 reads "k 103" and stays apart from the case with k
    // 0x03.
    std::snprintf(name, sizeof name, "ch %02X k %02X", c.ch, c.k);
    return name;
}

class MixByteTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixByteTest, KeepsTheByteWhenTheResultIsNotAcceptable) {
    const MixCase& c = GetParam();
    EXPECT_EQ(MixByte(static_cast<std::uint8_t>(c.ch), c.k), c.expected)
        << std::hex << "ch " << c.ch << " k " << c.k;
}

// The notes beside the cases give ch XOR k: 0x41 with 0x03 is 0x42 and is taken, while 0x41 with
// 0x7C is 0x3D, an equals sign, so 0x41 stays. The kept byte need not be acceptable itself, as
// 0x10 shows.
INSTANTIATE_TEST_SUITE_P(
    Steps, MixByteTest,
    ::testing::Values(MixCase{0x41, 0x03, 0x42},   // plain letter
                      MixCase{0x68, 0x69, 0x68},   // 01: control
                      MixCase{0x41, 0x61, 0x41},   // 20: blank
                      MixCase{0x41, 0x7C, 0x41},   // 3D: =
                      MixCase{0x41, 0x1A, 0x41},   // 5B: [
                      MixCase{0x41, 0x1C, 0x41},   // 5D: ]
                      MixCase{0x41, 0x41, 0x41},   // 00
                      MixCase{0x20, 0x5F, 0x20},   // 7F
                      MixCase{0x10, 0x80, 0x10},   // 90
                      MixCase{0x10, 0x81, 0x91},   // 91 and 92 are accepted
                      MixCase{0x10, 0x82, 0x92},
                      MixCase{0x10, 0x83, 0x10},   // 93
                      MixCase{0x20, 0xBF, 0x20},   // 9F
                      MixCase{0x20, 0x80, 0xA0},   // A0 up to FF accepted
                      MixCase{0x00, 0xFF, 0xFF},
                      MixCase{0x41, 0x103, 0x42},  // only k's low 8 bits count
                      MixCase{0x05, 0x00, 0x05}),
    DescribedCase());

struct EncodeCase {
    const char* name;
    std::string text;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodePasswordTest : public ::testing::TestWithParam<EncodeCase> {
protected:
    void SetUp() override { headless::Reset(ProgramModule()); }
};

TEST_P(EncodePasswordTest, GivesTheStoredForm) {
    EXPECT_EQ(Encoded(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodePasswordTest,
    ::testing::Values(EncodeCase{"worked_example", "abc", "\x6B\x69\x43"},
                      EncodeCase{"upper_case", "ABC", "\x6B\x69\x43"},
                      EncodeCase{"mixed_case", "aBc", "\x6B\x69\x43"},
                      EncodeCase{"empty", "", ""},
                      EncodeCase{"one_char_forward_pass_only", "a", "\x6A"},
                      EncodeCase{"blank", " ", "\x21"},
                      EncodeCase{"every_step_rejected", "\x17", "\x17"},
                      EncodeCase{"line_feed_kept", "\x0A", "\x0A"},
                      EncodeCase{"two_chars", "ab", "\x41\x2A"},
                      EncodeCase{"two_chars_swapped", "ba", "\x42\x2A"},
                      EncodeCase{"two_blanks", "  ", "\x22\x21"},
                      EncodeCase{"digits", "12", "\x31\x33"},
                      EncodeCase{"word", "password", "\x49\x33\x39\x58\x68\x66\x4D\x39"},
                      EncodeCase{"twenty_chars", "SCREENSAVER12345678!",
                                 "\x57\x2E\x32\x60\x25\x60\x2E\x7D\x3C\x6A\x2F\x7D\x69\x39\x42\x5E\x33\x73\x4E\x50"},
                      EncodeCase{"high_bytes", "\x8D\x41", "\x68\xCD"},
                      // s caron, oe, z caron and y diaeresis have no capitals to fold to
                      EncodeCase{"s_caron", "\x9A", "\xB0"},
                      EncodeCase{"oe", "\x9C", "\xB6"},
                      EncodeCase{"z_caron", "\x9E", "\xB4"},
                      EncodeCase{"y_diaeresis", "\xFF", "\xD4"},
                      EncodeCase{"all_four", "\x9A\x9C\x9E\xFF", "\x4D\xF9\xD0\x64"},
                      EncodeCase{"s_caron_in_a_word", "pa\x9Ass", "\xE7\xB7\xF6\x2E\x7D"},
                      EncodeCase{"y_diaeresis_before_a_letter", "\xFF" "a", "\xBF\x6A"}),
    CaseName());

TEST(EncodePasswordCaseTest, Windows1252LettersFoldToo) {
    headless::Reset(ProgramModule());
    // The letter t is no hex digit, so it ends the escape before it; a letter from a to f there
    // would be read as part of the byte.
    EXPECT_EQ(Encoded("\xE9t\xE9"), Encoded("\xC9T\xC9"));
}

// Length kept, no zero byte, and an unacceptable byte only where the
// upper-cased text had that same byte.
TEST(EncodePasswordPropertyTest, ManyRandomTexts) {
    headless::Reset(ProgramModule());
    // A fixed seed gives the same texts on each run, so the round in a failure message can be
    // found again.
    std::mt19937 random(2024);
    for (int round = 0; round < 20000; ++round) {
        std::size_t length = 1 + random() % MAX_PASSWORD_LEN;
        std::string text;
        // Values run from 1 to 255, since a zero would end the text early and break the length
        // check.
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(1 + random() % 255);
        std::string upper = text;
        // Folds ASCII letters only, which is why the check below passes over positions where this
        // copy holds 0x80 or more: 0xE9 stays 0xE9 here but encodes as 0xC9 does.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        std::string encoded = text;
        EncodePassword(encoded.data());
        // Measured with strlen because the string's own size would not show a zero byte written
        // into it.
        ASSERT_EQ(std::strlen(encoded.c_str()), length);
        for (std::size_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(encoded[i]);
            // A 0x17 in the text may thus come out as 0x17, but a 0x18 in its place fails.
            if (!IsAcceptable(c) && static_cast<unsigned char>(upper[i]) < 0x80) {
                ASSERT_EQ(encoded[i], upper[i]) << "round " << round << " position " << i;
            }
        }
    }
}

}  // namespace

// Neither an empty entry nor any prefix of the password, nor the password
// with more after it, matches its stored form: the comparison is of whole
// forms, not of as much as the shorter holds.
TEST(EncodedPasswordsMatchTest, OnlyTheWholePasswordMatches) {
    for (const std::string password : {"Secret", "abc", "x", "ABCDEFGHIJKLMNOPQRST"}) {
        std::string stored = password;
        EncodePassword(stored.data());
        for (std::size_t length = 0; length < password.size(); ++length) {
            std::string typed = password.substr(0, length);
            EncodePassword(typed.data());
            EXPECT_FALSE(EncodedPasswordsMatch(stored.c_str(), typed.c_str())) << password << " cut to " << length;
        }
        std::string longer = password + "1";
        EncodePassword(longer.data());
        EXPECT_FALSE(EncodedPasswordsMatch(stored.c_str(), longer.c_str())) << password << " and more";
        std::string whole = password;
        EncodePassword(whole.data());
        EXPECT_TRUE(EncodedPasswordsMatch(stored.c_str(), whole.c_str())) << password;
    }
}

