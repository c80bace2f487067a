// What the lock read at start stands while control.ini cannot be read whole;
// a file read whole still says what it says.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "password/lock_settings.h"
#include "password/password_state.h"
#include "password_dialog_fixture.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "state/shared_strings.h"
#include "case_names.h"

namespace {

struct LossCase {
    const char* name;
    void (*lose)(const std::string& path);
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

const LossCase kLosses[] = {
    {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
    {"directory",
     [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     }},
    {"fifo",
     [](const std::string& path) {
         std::filesystem::remove(path);
         mkfifo(path.c_str(), 0600);
     }},
    {"too_large",
     [](const std::string& path) {
         std::ofstream out(path, std::ios::binary);
         out << std::string(1100 * 1024, ';') << "\n[ScreenSaver.Ziks]\nPWProtected=0\n"
             << "[ScreenSaver]\nPassword=X\n";
     }},
};

}  // namespace

class LockSettingsTest : public PasswordDialogTest, public ::testing::WithParamInterface<LossCase> {
protected:
    void StartLocked() {
        StorePassword("secret");
        LoadSettings();
        RememberLockSettings();
        ASSERT_EQ(protectedAtStart, 1);
        EXPECT_TRUE(headless::ProcessHardened());
    }
    std::string Stored() const {
        char buffer[32];
        ReadStoredPassword(buffer, sizeof buffer);
        return buffer;
    }
};

TEST_P(LockSettingsTest, WhatWasReadAtStartStandsWhenTheFileIsLost) {
    StartLocked();
    GetParam().lose(configDir + "/control.ini");
    EXPECT_TRUE(ProtectionStillOn());
    EXPECT_EQ(Stored(), Encoded("secret"));
}

INSTANTIATE_TEST_SUITE_P(Losses, LockSettingsTest, ::testing::ValuesIn(kLosses),
                         CaseName());

TEST_F(LockSettingsTest, AFileReadWholeSaysWhatItSays) {
    StartLocked();
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=0\n");
    EXPECT_FALSE(ProtectionStillOn());
    EXPECT_EQ(Stored(), "");
    StoreRawPassword("NEW");
    EXPECT_TRUE(ProtectionStillOn());
    EXPECT_EQ(Stored(), "NEW");
}

TEST_F(LockSettingsTest, OnlyAProtectedSaverHardensItsProcess) {
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=0\n");
    LoadSettings();
    RememberLockSettings();
    EXPECT_FALSE(headless::ProcessHardened());
}

TEST_F(LockSettingsTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
    WriteControlIni("\xEF\xBB\xBF[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n");
    LoadSettings();
    RememberLockSettings();
    EXPECT_EQ(protectedAtStart, 1);
    EXPECT_EQ(Stored(), "kiC");
}
