// What the lock read at start stands while control.ini cannot be read whole
// or does not hold the value; a file read whole still says what it holds.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "password/lock_settings.h"
#include "password/login_lock.h"
#include "password/password_state.h"
#include "password/retry_delay.h"
#include "password_dialog_fixture.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "state/shared_strings.h"
#include "case_names.h"
#include "recording_lock_host.h"

namespace {

// One way to make control.ini absent or unreadable; lose gets the path of a file that exists. The
// name also decides the expected result in one test.
struct LossCase {
    const char* name;
    void (*lose)(const std::string& path);
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes.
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
    // partly read: what was read says 0, but the rest was never seen
    {"too_large_flag_first",
     [](const std::string& path) {
         std::ofstream out(path, std::ios::binary);
         out << "[ScreenSaver.Ziks]\nPWProtected=0\n[ScreenSaver]\nPassword=X\n" << std::string(1100 * 1024, ';');
     }},
    // a file whose reading fails (EIO at its first byte)
    {"read_fails",
     [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_symlink("/proc/self/mem", path);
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
        EXPECT_TRUE(lockHost.guarded);
    }
    RecordingLockHost lockHost;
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

// At start a missing file means the defaults; one that is there but cannot
// be read whole leaves the saver unable to tell whether it is to lock.
TEST_P(LockSettingsTest, AtStartOnlyAMissingOrWholeFileIsReadable) {
    StorePassword("secret");
    // The whole file is checked first, so that a false below comes from the loss.
    EXPECT_TRUE(LockSettingsReadable());
    GetParam().lose(configDir + "/control.ini");
    EXPECT_EQ(LockSettingsReadable(), std::string(GetParam().name) == "deleted");
}

INSTANTIATE_TEST_SUITE_P(Losses, LockSettingsTest, ::testing::ValuesIn(kLosses),
                         CaseName());

// A file read whole: only a flag that is the number 0 ends the protection,
// and only a password that is there replaces the one read at start.
TEST_F(LockSettingsTest, AFileReadWholeSaysOnlyWhatItHolds) {
    struct Case {
        const char* file;
        bool protectedNow;
        const char* stored;  // nullptr: the password read at start
    };
    // 65536 has 16 zero low bits and would pass for 0 if cut to 16 bits; the row of twenty nines
    // does not fit 64 bits. A value such as -0 or 0x is not taken as the number 0, while 00
    // between spaces is.
    const Case cases[] = {
        {"[ScreenSaver.Ziks]\nPWProtected=0\n", false, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected= 00 \n[ScreenSaver]\nPassword=NEW\n", false, "NEW"},
        {"[ScreenSaver.Ziks]\nPWProtected=1\n[ScreenSaver]\nPassword=NEW\n", true, "NEW"},
        {"[ScreenSaver.Ziks]\nPWProtected=2\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=65536\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=99999999999999999999\n", true, nullptr},
        {"", true, nullptr},
        {"\xEF\xBB\xBF", true, nullptr},
        {"\x01\xFE\x80garbage\n\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nNumber of ziks=3\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=yes\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=-0\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=0x\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=0 0\n", true, nullptr},
        {"[ScreenSaver.Ziks]\nPWProtected=0\n[ScreenSaver]\nPassword=\n", false, nullptr},
        {"[ScreenSaver]\nPassword=  \n", true, nullptr},
        {"[Other]\nPWProtected=0\nPassword=NEW\n", true, nullptr},
    };
    for (const Case& c : cases) {
        // Run again for each row, so the file of one row cannot become the start of the next.
        StartLocked();
        WriteControlIni(c.file);
        EXPECT_EQ(ProtectionStillOn(), c.protectedNow) << c.file;
        EXPECT_EQ(Stored(), c.stored ? c.stored : Encoded("secret")) << c.file;
    }
}

TEST_F(LockSettingsTest, WithoutAPasswordAtStartAnEmptyOneStands) {
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=1\n");
    LoadSettings();
    RememberLockSettings();
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=1\n[ScreenSaver]\nPassword=\n");
    // No password was remembered, so there is no older one to fall back on.
    EXPECT_EQ(Stored(), "");
    StoreRawPassword("NEW");
    EXPECT_EQ(Stored(), "NEW");
}

TEST_F(LockSettingsTest, OnlyAProtectedSaverHardensItsProcess) {
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=0\n");
    LoadSettings();
    RememberLockSettings();
    EXPECT_FALSE(lockHost.guarded);
}

// A lock's host keeps the wrong attempts across restarts of the module: a
// lock takes the ones an earlier run left, with their wait, and tells the
// host of each new one; without a host, or unprotected, nothing carries.
TEST_F(LockSettingsTest, WrongAttemptsCarryOverThroughTheLockHost) {
    struct Case {
        const char* name;
        bool withHost;
        const char* file;
        unsigned carried;
        WORD expectedAttempts;
    };
    const Case cases[] = {
        {"lock with carried attempts", true, "[ScreenSaver.Ziks]\nPWProtected=1\n", 3, 3},
        {"lock with none carried", true, "[ScreenSaver.Ziks]\nPWProtected=1\n", 0, 0},
        {"unprotected saver", true, "[ScreenSaver.Ziks]\nPWProtected=0\n", 3, 0},
        {"no host", false, "[ScreenSaver.Ziks]\nPWProtected=1\n", 3, 0},
    };
    platform::SetLockHost(nullptr);
    for (const Case& c : cases) {
        RecordingLockHost host;
        host.carried = c.carried;
        host.carriedSinceMs = 500;
        if (!c.withHost) platform::SetLockHost(nullptr);
        WriteControlIni(c.file);
        LoadSettings();
        RememberLockSettings();
        EXPECT_EQ(wrongAttempts, c.expectedAttempts) << c.name;
        if (c.expectedAttempts == 3) {
            EXPECT_EQ(RetryDelay(), 4000u) << c.name;
            EXPECT_FALSE(RetryAllowed()) << c.name << ": 500 ms of a 4 s wait are over";
        }
        RecordWrongAttempt();
        EXPECT_EQ(host.recorded, c.withHost ? std::vector<unsigned>{c.expectedAttempts + 1u} : std::vector<unsigned>{})
            << c.name;
    }
}

TEST_F(LockSettingsTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
    // The three bytes of the mark stand right before the bracket. Lines end in CR LF, and the CR
    // must not become part of the password either.
    WriteControlIni("\xEF\xBB\xBF[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n");
    LoadSettings();
    RememberLockSettings();
    EXPECT_EQ(protectedAtStart, 1);
    EXPECT_EQ(Stored(), "kiC");
}

// The login lock is a lock whatever control.ini says or becomes.
TEST_F(PasswordDialogTest, TheLoginLockIgnoresControlIni) {
    RecordingLockHost lockHost;
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=0\n");
    LoadSettings();
    ChooseLoginLock();
    RememberLockSettings();
    EXPECT_EQ(protectedAtStart, 1);
    EXPECT_TRUE(lockHost.guarded);
    const std::string path = configDir + "/control.ini";
    for (const char* text : {"[ScreenSaver.Ziks]\nPWProtected=0\n", "", "[ScreenSaver.Ziks]\nPWProtected=1\n"}) {
        WriteControlIni(text);
        EXPECT_TRUE(ProtectionStillOn()) << text;
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(ProtectionStillOn()) << "deleted";
    std::filesystem::create_directory(path);
    EXPECT_TRUE(ProtectionStillOn()) << "a directory";
    EXPECT_TRUE(LockSettingsReadable()) << "nothing in the file keeps the login lock from locking";
}
