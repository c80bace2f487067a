// The settings in control.ini and the shared texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "password/password_state.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "resources/resource_ids.h"
#include "saver_fixture.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"
#include "case_names.h"

namespace {

// Checks reading and writing of control.ini and the texts of the shared string table. SetUp loads
// the strings first, because key names the tests hand to the store, such as protectedKeyName, come
// from there. Reading tests go through Load, which writes a file and then reads it into zikCount
// and passwordProtected; writing tests call SaveSettingNumber and compare the whole file, so that
// a change to any other line shows too.
class SettingsStoreTest : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        LoadSharedStrings();
    }
    void Load(const std::string& content) {
        WriteControlIni(content);
        // Values that no case expects: a variable that LoadSettings failed to set would keep them
        // and fail the test.
        zikCount = -99;
        passwordProtected = 99;
        LoadSettings();
    }
};

TEST_F(SettingsStoreTest, SharedStringsHoldTheTableTexts) {
    ResetSettingsState();  // as before the first load
    // The second pass shows that loading again over filled strings gives the same texts.
    for (int call = 0; call < 2; ++call) {
        LoadSharedStrings();
        EXPECT_STREQ(protectedKeyName, "PWProtected");
        EXPECT_STREQ(iniFileName, "control.ini");
        EXPECT_STREQ(passwordSection, "ScreenSaver");
        EXPECT_STREQ(passwordKeyName, "Password");
        EXPECT_STREQ(mismatchText,
                     "The values for New Password and Retype New Password do not match.\n\nTry again.");
        EXPECT_STREQ(changePasswordTitle, "Change Password");
        EXPECT_STREQ(wrongOldPasswordText,
                     "The value for Old Password is not correct.\n\nCheck your screen-saver password, and "
                     "then try again.");
        EXPECT_STREQ(helpFailedText,
                     "Not enough memory to start Help.\n\nQuit one or more applications to increase "
                     "available memory, and then try again.");
        EXPECT_STREQ(helpFileName, "control.hlp");
    }
    EXPECT_STREQ(appSection, "ScreenSaver.Ziks");
}

// The content of one control.ini and the values LoadSettings must leave in the variables of the
// same names.
struct LoadCase {
    const char* name;
    std::string content;
    std::int16_t zikCount;
    WORD passwordProtected;
};

// Found by GoogleTest through the argument's namespace; a failure then prints the case's name
// instead of the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadSettingsTest : public SettingsStoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, ReadsBothSettings) {
    Load(GetParam().content);
    EXPECT_EQ(zikCount, GetParam().zikCount);
    EXPECT_EQ(passwordProtected, GetParam().passwordProtected);
}

// A missing section or key gives the defaults, 8 and 0. Names match in any letter case, and a flag
// of 7 is kept as 7, not turned into 1. A count of 31 passes, for the range is the dialog's
// business. The count is a signed 16-bit number, so 40000 is read as 40000 - 65536 = -25536.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadSettingsTest,
    ::testing::Values(
        LoadCase{"no_file", "", 8, 0},
        LoadCase{"no_app_section", "[ScreenSaver]\nPassword=kiC\n[windows]\nx=1\n", 8, 0},
        LoadCase{"both_set", "[ScreenSaver.Ziks]\nNumber of ziks=12\nPWProtected=1\n", 12, 1},
        LoadCase{"protection_off", "[ScreenSaver.Ziks]\nNumber of ziks=12\nPWProtected=0\n", 12, 0},
        LoadCase{"any_nonzero_flag", "[ScreenSaver.Ziks]\nPWProtected=7\n", 8, 7},
        LoadCase{"not_limited_here", "[screensaver.ziks]\nnumber of ziks=31\n", 31, 0},
        LoadCase{"read_as_signed", "[ScreenSaver.Ziks]\nNumber of ziks=40000\n", -25536, 0},
        LoadCase{"crlf_file", "[ScreenSaver.Ziks]\r\nNumber of ziks=3\r\nPWProtected=1\r\n", 3, 1}),
    CaseName());

TEST_F(SettingsStoreTest, EveryLoadReadsTheFileAgain) {
    Load("[ScreenSaver.Ziks]\nNumber of ziks=12\n");
    EXPECT_EQ(zikCount, 12);
    WriteControlIni("[ScreenSaver.Ziks]\nNumber of ziks=5\n");
    // Called directly, not through Load, so zikCount still holds 12; getting 5 shows that the old
    // value is not reused.
    LoadSettings();
    EXPECT_EQ(zikCount, 5);
}

TEST_F(SettingsStoreTest, NumbersAreWrittenAsUnsignedDigits) {
    SaveSettingNumber(appSection, ZIK_COUNT_KEY, 30);
    EXPECT_EQ(ReadControlIni(), "[ScreenSaver.Ziks]\nNumber of ziks=30\n");
    SaveSettingNumber(appSection, ZIK_COUNT_KEY, 0);
    // The largest 16-bit value is written as 65535, not as -1. The existing count line is replaced
    // in place, while the new key is added after it in the same section.
    SaveSettingNumber(appSection, protectedKeyName, 65535);
    EXPECT_EQ(ReadControlIni(), "[ScreenSaver.Ziks]\nNumber of ziks=0\nPWProtected=65535\n");
}

TEST_F(SettingsStoreTest, WritingOneKeyLeavesTheRestOfTheFile) {
    const std::string before =
        "[windows]\r\nScreenSaveActive=1\r\n\r\n"
        "[ScreenSaver.Ziks]\r\nNumber of ziks=12\r\nPWProtected=1\r\n\r\n"
        "[ScreenSaver]\r\nPassword=kiC\r\n";
    WriteControlIni(before);
    SaveSettingNumber(appSection, ZIK_COUNT_KEY, 30);
    std::string expected = before;
    // 17 is the length of "Number of ziks=12". Only the digits may change: the CRLF line ends, the
    // blank lines and the other sections stay as they were.
    expected.replace(expected.find("Number of ziks=12"), 17, "Number of ziks=30");
    EXPECT_EQ(ReadControlIni(), expected);
    LoadSettings();
    EXPECT_EQ(zikCount, 30);
    EXPECT_EQ(passwordProtected, 1);
}

TEST_F(SettingsStoreTest, SaveReportsAFailedWrite) {
    WriteControlIni("[ScreenSaver.Ziks]\nNumber of ziks=12\n");
    // The failure applies to one write: the first save returns false and leaves 12 in the file,
    // and the same call then succeeds.
    headless::FailOperation(headless::Operation::ProfileWrite);
    EXPECT_FALSE(SaveSettingNumber(appSection, ZIK_COUNT_KEY, 30));
    EXPECT_EQ(ReadControlIni(), "[ScreenSaver.Ziks]\nNumber of ziks=12\n");
    EXPECT_TRUE(SaveSettingNumber(appSection, ZIK_COUNT_KEY, 30));
    EXPECT_EQ(ReadControlIni(), "[ScreenSaver.Ziks]\nNumber of ziks=30\n");
}

}  // namespace
