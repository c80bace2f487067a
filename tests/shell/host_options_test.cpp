// The host's command-line conventions: which command lines are the host's
// (help, version, embedded mode, refusals) and which reach the entry routine as
// they are.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/host_options.h"
#include "case_names.h"

namespace {

struct OptionsCase {
    std::vector<const char*> args;  // after the program's name
    HostAction action;
    unsigned long windowId = 0;     // 0: none given
    int ziks = 0;
    const char* problemPart = "";   // a part of the refusal's line
    bool loginLock = false;
    bool daemonize = false;
};

// DescribedCase finds this function through the namespace of its argument, so it must stay beside
// OptionsCase. "/s" "--lock" gives "/s --lock ", which TestNameOf turns into s_lock.
std::string NameOf(const OptionsCase& c) {
    if (c.args.empty()) return "no arguments";
    std::string name;
    for (const char* arg : c.args) name += std::string(arg) + " ";
    return name;
}

// googletest finds this the same way and prints it on a failure; the quotes show where each
// argument ends.
void PrintTo(const OptionsCase& c, std::ostream* out) {
    for (const char* arg : c.args) *out << '"' << arg << "\" ";
}

const OptionsCase optionCases[] = {
    // the entry routine's own command lines, untouched
    {{}, HostAction::EntryRoutine},
    {{"/s"}, HostAction::EntryRoutine},
    {{"-c"}, HostAction::EntryRoutine},
    {{"/x", "foo"}, HostAction::EntryRoutine},
    {{"-help"}, HostAction::EntryRoutine},
    // help and version, wherever they stand
    {{"--help"}, HostAction::Help},
    {{"/s", "--help"}, HostAction::Help},
    {{"--version"}, HostAction::Version},
    {{"--root", "--ziks", "99", "--version"}, HostAction::Version},
    // embedded mode
    {{"-root"}, HostAction::EmbeddedMode},
    {{"--root", "--ziks", "1"}, HostAction::EmbeddedMode, 0, 1},
    {{"--ziks", "30", "-root"}, HostAction::EmbeddedMode, 0, 30},
    {{"--window-id", "0x400008"}, HostAction::EmbeddedMode, 0x400008},
    {{"-window-id", "4194312", "--ziks", "7"}, HostAction::EmbeddedMode, 4194312, 7},
    {{"-root", "--window-id", "0X1F"}, HostAction::EmbeddedMode, 0x1F},
    // the login lock, beside the saver's switch alone
    {{"/s", "--lock"}, HostAction::EntryRoutine, 0, 0, "", true},
    {{"--lock", "-S"}, HostAction::EntryRoutine, 0, 0, "", true},
    {{"--lock", "s"}, HostAction::EntryRoutine, 0, 0, "", true},
    {{"/s", "--lock", "--help"}, HostAction::Help},
    // into the background once the screen is held, beside the saver's switch
    {{"/s", "-f"}, HostAction::EntryRoutine, 0, 0, "", false, true},
    {{"--daemonize", "-s"}, HostAction::EntryRoutine, 0, 0, "", false, true},
    {{"/s", "--lock", "-f"}, HostAction::EntryRoutine, 0, 0, "", true, true},
    {{"-f", "--lock", "S"}, HostAction::EntryRoutine, 0, 0, "", true, true},
    {{"/s", "-f", "--help"}, HostAction::Help},
    // refusals
    {{"--lock"}, HostAction::Refuse, 0, 0, "/s"},
    {{"/c", "--lock"}, HostAction::Refuse, 0, 0, "/s"},
    {{"/s", "/s", "--lock"}, HostAction::Refuse, 0, 0, "/s"},
    {{"/s", "--lock", "extra"}, HostAction::Refuse, 0, 0, "/s"},
    {{"--root", "--lock"}, HostAction::Refuse, 0, 0, "embedded mode"},
    {{"-f"}, HostAction::Refuse, 0, 0, "/s"},
    {{"/c", "-f"}, HostAction::Refuse, 0, 0, "/s"},
    {{"--daemonize", "foo"}, HostAction::Refuse, 0, 0, "/s"},
    {{"/s", "/s", "-f"}, HostAction::Refuse, 0, 0, "/s"},
    {{"--lock", "-f"}, HostAction::Refuse, 0, 0, "--lock goes with /s"},
    {{"--root", "-f"}, HostAction::Refuse, 0, 0, "embedded mode"},
    {{"--window-id", "0x400008", "--daemonize"}, HostAction::Refuse, 0, 0, "embedded mode"},
    {{"--frobnicate"}, HostAction::Refuse, 0, 0, "--frobnicate"},
    {{"/s", "--frobnicate"}, HostAction::Refuse, 0, 0, "--frobnicate"},
    {{"--root", "/s"}, HostAction::Refuse, 0, 0, "/s"},
    {{"--window-id"}, HostAction::Refuse, 0, 0, "--window-id needs a value"},
    {{"--window-id", "12abc"}, HostAction::Refuse, 0, 0, "12abc"},
    {{"--window-id", "0"}, HostAction::Refuse, 0, 0, "window id"},
    {{"--window-id", "0x"}, HostAction::Refuse, 0, 0, "window id"},
    {{"--window-id", "0x100000000"}, HostAction::Refuse, 0, 0, "window id"},
    {{"--root", "--ziks", "0"}, HostAction::Refuse, 0, 0, "1 to 30"},
    {{"--root", "--ziks", "31"}, HostAction::Refuse, 0, 0, "1 to 30"},
    {{"--root", "--ziks", "+5"}, HostAction::Refuse, 0, 0, "1 to 30"},
    {{"--root", "--ziks"}, HostAction::Refuse, 0, 0, "--ziks needs a value"},
    {{"--ziks", "5"}, HostAction::Refuse, 0, 0, "--root or --window-id"},
};

class HostOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(HostOptionsTest, ReadsTheCommandLine) {
    const OptionsCase& c = GetParam();
    std::vector<const char*> argv{"scurrimps"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const HostOptions options = ReadHostOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.windowId.value_or(0), c.windowId);
    EXPECT_EQ(options.ziks, c.ziks);
    EXPECT_EQ(options.loginLock, c.loginLock);
    EXPECT_EQ(options.daemonize, c.daemonize);
    if (c.action == HostAction::Refuse) {
        EXPECT_NE(options.problem.find(c.problemPart), std::string::npos) << options.problem;
        EXPECT_EQ(options.problem.find('\n'), std::string::npos) << "more than one line";
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, HostOptionsTest, ::testing::ValuesIn(optionCases),
                         DescribedCase());

}  // namespace
