// Which directory holds control.ini.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/kernel/profile.h"

namespace {

// Sets or clears one environment variable for the life of a test.
class ScopedEnv {
public:
    // The old value is copied, because the text getenv points to may change once the variable is
    // set again. A null value clears the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Puts back what the constructor found, whatever the test did to the variable meanwhile. A
    // variable that was not set is removed, not left empty.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ConfigDirTest, OverrideThenEnvironmentThenHome) {
    ScopedEnv own("SCURRIMPS_CONFIG_DIR", "/tmp/own");
    ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/xdg");
    ScopedEnv home("HOME", "/tmp/home");

    platform::SetConfigDirOverride("/tmp/override/");
    // The trailing slash is dropped.
    EXPECT_EQ(platform::ConfigDir(), "/tmp/override");
    platform::SetConfigDirOverride("");
    EXPECT_EQ(platform::ConfigDir(), "/tmp/own");
    EXPECT_EQ(platform::ProfileFilePath("control.ini"), "/tmp/own/control.ini");

    unsetenv("SCURRIMPS_CONFIG_DIR");
    // The program's own variable is taken as it stands, but the shared directories get a
    // subdirectory added.
    EXPECT_EQ(platform::ConfigDir(), "/tmp/xdg/scurrimps");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(platform::ConfigDir(), "/tmp/home/.config/scurrimps");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::ConfigDir(), "/tmp/home/.config/scurrimps");

    unsetenv("HOME");
    // With HOME gone, the home directory comes from the user's entry in the password database.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(platform::ConfigDir(), std::string(entry->pw_dir) + "/.config/scurrimps");
}

TEST(ConfigDirTest, OnlyBareNamesHaveAPath) {
    platform::SetConfigDirOverride("/tmp/cfg");
    EXPECT_EQ(platform::ProfileFilePath("control.ini"), "/tmp/cfg/control.ini");
    // Both kinds of slash and the dot names are refused, so a profile name cannot lead out of the
    // directory.
    for (const char* name : {"", ".", "..", "../x.ini", "a/b.ini", "/etc/passwd", "a\\b.ini"})
        EXPECT_EQ(platform::ProfileFilePath(name), "") << name;
    EXPECT_EQ(platform::ProfileFilePath(nullptr), "");
    // The override outlives the test that sets it.
    platform::SetConfigDirOverride("");
}

}  // namespace
