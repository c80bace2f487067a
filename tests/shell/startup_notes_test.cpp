// The lines for stderr: each names what the user can change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/headless/headless.h"
#include "shell/startup_notes.h"
#include "shell_fixture.h"
#include "state/saver_state.h"

namespace {

using StartupNotesTest = ShellTest;

// Sets or unsets a variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(StartupNotesTest, NoDisplayNamesBothVariables) {
    struct Case {
        std::optional<std::string> display, wayland;
        bool x11Tried, waylandTried;
        const char* says;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, false, "DISPLAY is not set, WAYLAND_DISPLAY is not set"},
        {"", "", true, false, "DISPLAY is not set, WAYLAND_DISPLAY is not set"},  // empty is not set
        {":7", std::nullopt, true, false, "DISPLAY=\":7\" does not answer, WAYLAND_DISPLAY is not set"},
        {":7", "wayland-9", false, true, "DISPLAY=\":7\" is not tried here, WAYLAND_DISPLAY=\"wayland-9\" does not answer"},
        {":7", "wayland-9", true, true, "DISPLAY=\":7\" does not answer, WAYLAND_DISPLAY=\"wayland-9\" does not answer"},
        {":7", "wayland-9", true, false, "DISPLAY=\":7\" does not answer, WAYLAND_DISPLAY=\"wayland-9\" is not tried here"},
    };
    for (const Case& c : cases) {
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(NoDisplayNote(c.x11Tried, c.waylandTried),
                  std::string("scurrimps: cannot open display: ") + c.says +
                      " (set DISPLAY for an X server or WAYLAND_DISPLAY for a Wayland compositor)");
    }
}

TEST_F(StartupNotesTest, OtherArgumentsAreNamedWithAPointerToHelp) {
    EXPECT_EQ(OtherArgumentsNote("-h"),
              "scurrimps: \"-h\" is no mode of its own, so the settings dialog opens (scurrimps --help lists the modes)");
    EXPECT_EQ(OtherArgumentsNote("/x y"),
              "scurrimps: \"/x y\" is no mode of its own, so the settings dialog opens (scurrimps --help lists the modes)");
    EXPECT_EQ(OtherArgumentsNote(""), "");
}

TEST_F(StartupNotesTest, ACountThatIsNotDrawnAsWrittenIsNoted) {
    const std::string file = configDir + "/control.ini";
    struct Case {
        const char* value;  // nullptr: no such key
        const char* note;   // after the value and the path; nullptr: none
    };
    const Case cases[] = {
        {nullptr, nullptr},
        {"8", nullptr},
        {"30", nullptr},
        {"1", nullptr},
        {"0", ": no ziks are drawn"},
        {"abc", ": no ziks are drawn"},
        {"", ": no ziks are drawn"},
        {"-5", ": no ziks are drawn"},
        {"40", ": 30 are drawn"},
        {"12x", ": 12 are drawn"},
        {"40000", ": no ziks are drawn"},  // past 16 bits signed
    };
    for (const Case& c : cases) {
        WriteControlIni(std::string("[ScreenSaver.Ziks]\r\n") +
                        (c.value ? std::string("Number of ziks=") + c.value + "\r\n" : ""));
        std::string expected;
        if (c.note) {
            expected = std::string("scurrimps: \"Number of ziks=") + c.value + "\" in " + file +
                       " is not a number from 1 to 30" + c.note;
        }
        EXPECT_EQ(ZikCountNote(), expected) << (c.value ? c.value : "no key");
    }
}

TEST_F(StartupNotesTest, MissingAndUnreadableSettingsNameTheFile) {
    const std::string file = configDir + "/control.ini";
    std::filesystem::remove(file);
    EXPECT_EQ(MissingSettingsNote(), "scurrimps: no settings file at " + file +
                                         ": the defaults hold, 8 ziks and no password (scurrimps /c saves the "
                                         "settings there)");
    std::filesystem::create_directories(file);
    EXPECT_EQ(MissingSettingsNote(), "");
    EXPECT_EQ(UnreadableSettingsNote(),
              "scurrimps: control.ini cannot be read (" + file + ": it is a directory); not locking the screen");
    std::filesystem::remove(file);
    WriteControlIni("[ScreenSaver.Ziks]\r\n");
    EXPECT_EQ(MissingSettingsNote(), "");
}

}  // namespace
