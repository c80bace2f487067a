// Reading control.ini: layout rules, numbers, and files that are not what they
// should be.
#include <sys/stat.h>

#include <random>
#include <ostream>
#include <string>

#include "platform/host.h"
#include "platform/kernel.h"
#include "profile_fixture.h"
#include "case_names.h"

namespace {

using ProfileReadTest = ProfileTest;

// Passed as the default text, so that a key that is not found can be told from a key with an empty
// value.
constexpr const char* kMissing = "<missing>";

// The buffer starts full of X, so a call that wrote nothing would return neither the value nor the
// default. The result ends at the first NUL.
std::string ReadString(const char* section, const char* key, int capacity = 256) {
    std::string buffer(static_cast<std::size_t>(capacity), 'X');
    GetPrivateProfileString(section, key, kMissing, buffer.data(), capacity, "control.ini");
    return buffer.c_str();
}

struct LayoutCase {
    const char* name;
    // A std::string, because some layouts contain NUL bytes and have to give their length.
    std::string content;
    const char* section;
    const char* key;
    const char* expected;  // kMissing when the key is not to be found
};

// GoogleTest finds this by argument type and prints the case's name where it would otherwise dump
// the object's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ProfileLayoutTest : public ProfileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ProfileLayoutTest, FindsTheValue) {
    const LayoutCase& c = GetParam();
    Put(c.content);
    EXPECT_EQ(ReadString(c.section, c.key), c.expected);
}

// Some results follow from how a section is found. Sections of the same name are not merged: with
// "[S] k=1 [s] j=2" the search for j ends with the first S and finds nothing. A byte order mark
// further down makes its line start with something other than a bracket, so that line is no header
// and S does not exist.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProfileLayoutTest,
    ::testing::Values(
        LayoutCase{"plain", "[S]\nk=v\n", "S", "k", "v"},
        LayoutCase{"case_ignored", "[screensaver]\nPASSWORD=x\n", "ScreenSaver", "Password", "x"},
        LayoutCase{"windows1252_case_ignored", "[\xC4rger]\n\xE9t\xE9=1\n", "\xE4RGER", "\xC9T\xC9", "1"},
        LayoutCase{"first_duplicate_key_wins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        LayoutCase{"first_duplicate_section_wins", "[S]\nk=1\n[s]\nj=2\n", "S", "j", kMissing},
        LayoutCase{"blanks_trimmed", "  [ S ]  \n \t k  =  v w \t\n", "S", "k", "v w"},
        LayoutCase{"crlf", "[A]\r\nk=a\r\n[S]\r\nk=v\r\n", "S", "k", "v"},
        LayoutCase{"cr_only", "[A]\rk=a\r[S]\rk=v\r", "S", "k", "v"},
        LayoutCase{"no_final_line_break", "[S]\nk=v", "S", "k", "v"},
        LayoutCase{"comment_ignored", "[S]\n;k=1\n  ; k=2\nk=3\n", "S", "k", "3"},
        LayoutCase{"line_without_equals_ignored", "[S]\nk\nk=3\n", "S", "k", "3"},
        LayoutCase{"key_before_any_section", "k=1\n[S]\n", "S", "k", kMissing},
        LayoutCase{"key_of_another_section", "[A]\nk=1\n[S]\nj=2\n", "S", "k", kMissing},
        LayoutCase{"unclosed_header_is_not_a_section", "[S\nk=1\n", "S", "k", kMissing},
        LayoutCase{"empty_value", "[S]\nk=\n", "S", "k", ""},
        LayoutCase{"equals_in_value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        LayoutCase{"nul_in_key_never_matches", std::string("[S]\nk\0x=1\nk=2\n", 15), "S", "k", "2"},
        LayoutCase{"nul_ends_value", std::string("[S]\nk=ab\0cd\n", 12), "S", "k", "ab"},
        LayoutCase{"utf8_byte_order_mark_skipped", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        LayoutCase{"byte_order_mark_only_at_the_start", "[A]\n\xEF\xBB\xBF[S]\nk=v\n", "S", "k", kMissing}),
    CaseName());

TEST_F(ProfileReadTest, MissingFileGivesDefaults) {
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 8, "control.ini"), 8u);
    EXPECT_EQ(ReadString("S", "k"), kMissing);
    char buffer[8] = "junk";
    // A null default counts as an empty text, and the buffer's old content must go.
    EXPECT_EQ(GetPrivateProfileString("S", "k", nullptr, buffer, sizeof buffer, "control.ini"), 0);
    EXPECT_STREQ(buffer, "");
}

struct NumberCase {
    const char* value;
    UINT expected;
};

// Writes blanks and signs as words, since GoogleTest's test names cannot hold them and "-5" and
// "+5" would come out alike: "-5" becomes "value  minus 5".
std::string NameOf(const NumberCase& c) {
    std::string name = "value ";
    for (const char* v = c.value; *v != '\0'; ++v) {
        if (*v == ' ') name += " blank ";
        else if (*v == '-') name += " minus ";
        else if (*v == '+') name += " plus ";
        else name += *v;
    }
    return name;
}

class ProfileNumberTest : public ProfileTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ProfileNumberTest, ReadsLeadingDigitsAsUnsigned16Bit) {
    Put(std::string("[S]\nk=") + GetParam().value + "\n");
    // The default 99 is not among the expected values, so a result of 0 for "abc" shows that a key
    // that exists without digits gives 0 and not the default.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 99, "control.ini"), GetParam().expected)
        << "value '" << GetParam().value << "'";
}

// A sign is no digit, so "-5" and "+5" end before the first digit and give 0. Larger numbers keep
// their low 16 bits: 65536 becomes 0, and 70000 - 65536 = 4464.
INSTANTIATE_TEST_SUITE_P(Values, ProfileNumberTest,
                         ::testing::Values(NumberCase{"12", 12}, NumberCase{"0", 0},
                                           NumberCase{"007", 7}, NumberCase{" 30 ", 30},
                                           NumberCase{"12abc", 12}, NumberCase{"abc", 0},
                                           NumberCase{"", 0}, NumberCase{"-5", 0},
                                           NumberCase{"+5", 0}, NumberCase{"65535", 65535},
                                           NumberCase{"65536", 0}, NumberCase{"70000", 4464}),
                         DescribedCase());

TEST_F(ProfileReadTest, MissingKeyGivesTheDefaultAs16Bit) {
    Put("[S]\nother=1\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 8, "control.ini"), 8u);
    // The default is cut to 16 bits like a value from the file, so -1 comes back as 0xFFFF.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", -1, "control.ini"), 65535u);
}

// The result counts the characters copied without the terminator, which needs one place of the
// capacity: "abcdef" in 4 bytes gives "abc" and 3. A default is cut the same way, "defaultText" in
// 5 bytes to "defa" and 4. With no capacity or no buffer the result is 0.
TEST_F(ProfileReadTest, StringIsCutToCapacity) {
    Put("[S]\nk=abcdef\n");
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 4, "control.ini"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 1, "control.ini"), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetPrivateProfileString("S", "missing", "defaultText", buffer, 5, "control.ini"), 4);
    EXPECT_STREQ(buffer, "defa");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 0, "control.ini"), 0);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", nullptr, 8, "control.ini"), 0);
}

TEST_F(ProfileReadTest, BinaryJunkAndLongLinesAreSurvived) {
    // The fixed seed gives the same junk in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string junk;
    for (int i = 0; i < 256 * 1024; ++i) junk += static_cast<char>(random() & 0xFF);
    // 256 KiB of junk and a line of 300 KiB stay below the one mebibyte that is read, so the
    // section behind them must still be found. The first line break ends whatever line the junk
    // left open.
    junk += "\n" + std::string(300 * 1024, 'x') + "\n[S]\nk=found\n";
    Put(junk);
    EXPECT_EQ(ReadString("S", "k"), "found");
    EXPECT_EQ(ReadString("S", "missing"), kMissing);
}

TEST_F(ProfileReadTest, OnlyTheFirstMebibyteIsRead) {
    std::string content = "[S]\nearly=1\n";
    // One comment line of 2 MiB pushes section T past the limit, while S lies in the first bytes.
    content += std::string(2 * 1024 * 1024, ';') + "\n[T]\nlate=2\n";
    Put(content);
    EXPECT_EQ(ReadString("S", "early"), "1");
    EXPECT_EQ(ReadString("T", "late"), kMissing);
}

TEST_F(ProfileReadTest, NonRegularFilesReadAsMissing) {
    // Makes a directory that bears the profile file's name.
    std::filesystem::create_directories(PathOf("control.ini"));
    EXPECT_EQ(ReadString("S", "k"), kMissing);
    // mkfifo fails if the name is taken, so the directory has to go first.
    std::filesystem::remove(PathOf("control.ini"));
    // a named pipe with no writer must not make the read wait
    ASSERT_EQ(mkfifo(PathOf("control.ini").c_str(), 0600), 0);
    EXPECT_EQ(ReadString("S", "k"), kMissing);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "control.ini"));
}

// What the terminal is told about a file that cannot be read whole: its path
// and why, each reason in words of its own.
TEST_F(ProfileReadTest, AnUnreadableFileIsDescribedWithItsPathAndWhy) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* reason;
    };
    const Case cases[] = {
        {"directory", [](const std::string& path) { std::filesystem::create_directories(path); },
         "it is a directory"},
        {"fifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
         "it is a FIFO (named pipe), not a regular file"},
        {"too large",
         [](const std::string& path) { std::ofstream(path) << std::string(1024 * 1024 + 1, ';'); },
         "it is larger than 1 MiB, the most that is read"},
        {"no permission",
         [](const std::string& path) {
             std::ofstream(path) << "[S]\n";
             chmod(path.c_str(), 0200);
         },
         "no permission to read it"},
    };
    char text[1024];
    std::filesystem::create_directories(dir);
    EXPECT_EQ(HostDescribeProfile("control.ini", text, sizeof text), HOST_PROFILE_MISSING);
    EXPECT_EQ(text, PathOf("control.ini"));
    Put("[S]\n");
    EXPECT_EQ(HostDescribeProfile("control.ini", text, sizeof text), HOST_PROFILE_READABLE);
    EXPECT_EQ(text, PathOf("control.ini"));
    for (const Case& c : cases) {
        if (std::string(c.name) == "no permission" && geteuid() == 0) continue;  // root reads it
        std::filesystem::remove_all(PathOf("control.ini"));
        c.make(PathOf("control.ini"));
        EXPECT_EQ(HostDescribeProfile("control.ini", text, sizeof text), HOST_PROFILE_UNREADABLE) << c.name;
        EXPECT_EQ(text, PathOf("control.ini") + ": " + c.reason) << c.name;
    }
}

TEST_F(ProfileReadTest, NamesWithAPathAreRefused) {
    Put("[S]\nk=inside\n");
    // Lands in the root, next to the configuration directory, where "../outside.ini" would reach
    // it. A lookup that followed the path would return "outside" and not the default.
    Put("[S]\nk=outside\n", "../outside.ini");
    for (const char* name : {"../outside.ini", "config/../outside.ini", "sub/control.ini", "..", ".", "",
                             "..\\outside.ini"}) {
        char buffer[16];
        GetPrivateProfileString("S", "k", "refused", buffer, sizeof buffer, name);
        EXPECT_STREQ(buffer, "refused") << name;
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, name), 5u) << name;
        EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", name)) << name;
    }
    // This path leads to the very file that the plain name reaches, and is refused all the same:
    // the form of the name decides, not the place it leads to.
    std::string absolute = PathOf("control.ini");
    char buffer[16];
    GetPrivateProfileString("S", "k", "refused", buffer, sizeof buffer, absolute.c_str());
    EXPECT_STREQ(buffer, "refused");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", absolute.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, nullptr), 5u);
    // Neither file may have changed after all the refused writes.
    EXPECT_EQ(Get(), "[S]\nk=inside\n");
    EXPECT_EQ(Get("../outside.ini"), "[S]\nk=outside\n");
}

// Neither null asks for a list of names here; both count as a key that is not found.
TEST_F(ProfileReadTest, NullSectionOrKeyGivesTheDefault) {
    Put("[S]\nk=v\n");
    char buffer[16];
    GetPrivateProfileString(nullptr, "k", "none", buffer, sizeof buffer, "control.ini");
    EXPECT_STREQ(buffer, "none");
    GetPrivateProfileString("S", nullptr, "none", buffer, sizeof buffer, "control.ini");
    EXPECT_STREQ(buffer, "none");
}

}  // namespace
