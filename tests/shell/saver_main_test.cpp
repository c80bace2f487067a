// The entry routine: the switch table, the previous instance, the exit codes,
// the hook's installation and removal, and the failures at start.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/user.h"
#include "shell/saver_main.h"
#include "shell_fixture.h"
#include "state/saver_state.h"
#include "case_names.h"
#include "leak_check.h"

namespace {

// The buffer starts as zeros, so a window without a title gives an empty string; at most 63
// characters come back.
std::string WindowTitle(HWND window) {
    char title[64] = {};
    GetWindowText(window, title, sizeof title);
    return title;
}

// Runs SaverMain from start to return. Run blocks until then, so keys are queued beforehand, and
// whatever exists only during the run is noted by an idle handler.
class SaverMainTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        appSection[0] = 0;  // SaverMain loads it
    }

    // SaverMain takes a writable command line, so it gets a copy that lives until the call
    // returns.
    int Run(const char* commandLine, HINSTANCE previousInstance = HINSTANCE()) {
        std::string text = commandLine;
        return SaverMain(instance, previousInstance, text.data(), SW_SHOWNORMAL);
    }

    // For a configuration run: when its dialog first waits for input, note the
    // dialog and its owner, then press key.
    void AnswerDialogWith(WPARAM key) {
        // dialogSeen is both the result and the mark that the key was already sent: the first idle
        // moment fills it and queues the key, a later one returns false. It must be empty before
        // another run.
        headless::SetIdleHandler([this, key] {
            if (dialogSeen) return false;
            dialogSeen = GetActiveWindow();
            dialogTitle = WindowTitle(dialogSeen);
            dialogOwner = GetWindow(dialogSeen, GW_OWNER);
            // Counted here because the hook is gone again by the time Run returns.
            hooksDuringRun = headless::Counts().hooks;
            headless::QueueKeyPress(key);
            return true;
        });
    }

    HWND dialogSeen;
    std::string dialogTitle;
    HWND dialogOwner;
    // Tells a handler that never ran (-1) from a run without a hook (0).
    int hooksDuringRun = -1;
};

// --- the switch table --------------------------------------------------------

enum class Mode { Saver, ConfigureOwned, ConfigureUnowned };

// A command line as the entry routine gets it, without the program's name, and the mode it must
// choose.
struct SwitchCase {
    const char* name;
    const char* commandLine;
    Mode mode;
};

// The switch has to be the whole command line: "/s" starts the saver, but "/s " with its blank
// opens the configuration without an owner.
const SwitchCase switchCases[] = {
    {"slash_s_capital", "/S", Mode::Saver},
    {"dash_s", "-s", Mode::Saver},
    {"bare_s", "s", Mode::Saver},
    {"slash_c_capital", "/C", Mode::ConfigureOwned},
    {"dash_c", "-c", Mode::ConfigureOwned},
    {"bare_c_capital", "C", Mode::ConfigureOwned},
    {"empty", "", Mode::ConfigureUnowned},
    {"other_switch", "/x", Mode::ConfigureUnowned},
    {"slash_s_then_blank", "/s ", Mode::ConfigureUnowned},
    {"slash_c_then_word", "/c foo", Mode::ConfigureUnowned},
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << '"' << c.commandLine << '"'; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SwitchTableTest : public SaverMainTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTableTest, ChoosesTheModeAndOwner) {
    const SwitchCase& c = GetParam();
    HWND active = CreatePlainWindow(instance, "Desktop");
    // There is an active window in every case, so an unowned dialog is shown to ignore it and not
    // merely to find none.
    SetActiveWindow(active);

    if (c.mode == Mode::Saver) {
        headless::QueueKeyPress('A', 'a');  // ends the saver
        EXPECT_EQ(Run(c.commandLine), 0);
        // The handle outlives its window: set but no longer a window means that the saver was
        // created and then destroyed.
        EXPECT_TRUE(saverWindow);
        EXPECT_FALSE(IsWindow(saverWindow));
        return;
    }
    AnswerDialogWith(VK_ESCAPE);
    EXPECT_EQ(Run(c.commandLine), 1);
    EXPECT_FALSE(saverWindow);
    // Stops here if no dialog came up, as the title and owner would then hold nothing from this
    // run.
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(dialogTitle, "Scurrimps");
    EXPECT_EQ(dialogOwner, c.mode == Mode::ConfigureOwned ? active : HWND());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SwitchTableTest, ::testing::ValuesIn(switchCases),
                         CaseName());

// --- start and end -----------------------------------------------------------

TEST_F(SaverMainTest, LoadsTheSectionAndRegistersTheHelpMessage) {
    AnswerDialogWith(VK_ESCAPE);
    Run("");
    EXPECT_STREQ(appSection, "ScreenSaver.Ziks");
    EXPECT_NE(helpMessage, 0);
    // Registering the same string again returns the same number, so this finds out whether
    // SaverMain used that string.
    EXPECT_EQ(helpMessage, RegisterWindowMessage("ScreenSaver.Ziks"));
    EXPECT_EQ(hooksDuringRun, 1);
    EXPECT_EQ(headless::Counts().hooks, 0) << "the hook is removed before the return";
    EXPECT_EQ(headless::Counts().procInstances, 0);
}

TEST_F(SaverMainTest, WithoutTheHelpMessageNoHookIsInstalled) {
    headless::FailOperation(headless::Operation::RegisterWindowMessage);
    AnswerDialogWith(VK_ESCAPE);
    EXPECT_EQ(Run("/c"), 1);
    EXPECT_EQ(helpMessage, 0);
    // Zero and not -1: the dialog did open, and no hook existed while it waited.
    EXPECT_EQ(hooksDuringRun, 0);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(SaverMainTest, SaverRunEndsWithZeroAndReleasesEverything) {
    headless::QueueKeyPress(VK_SPACE, ' ');
    EXPECT_EQ(Run("/s"), 0);
    EXPECT_TRUE(NothingLeft());
}

// A protected saver that cannot hold the keyboard and pointer would only look
// like a lock: it ends at once with code 2 and leaves no window; unprotected,
// it runs as usual.
TEST_F(SaverMainTest, SaverWithoutHeldInputEndsWithTwoOnlyWhenProtected) {
    struct Case {
        int protection;
        int exitCode;
    };
    // Each pair is the protection setting and the exit code it must lead to.
    for (const Case c : {Case{1, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.protection);
        StartPlatform(640, 480);
        // The platform has been started afresh since SetUp took the handle, so it is taken again.
        instance = hInstance;
        appSection[0] = 0;
        // Written in both passes, because control.ini survives StartPlatform and would carry the
        // first pass's 1 into the second.
        SetProtection(c.protection);
        headless::SetInputHeld(false);
        headless::QueueKeyPress(VK_SPACE, ' ');
        EXPECT_EQ(Run("/s"), c.exitCode);
        EXPECT_TRUE(saverWindow);
        EXPECT_FALSE(IsWindow(saverWindow));
        EXPECT_TRUE(NothingLeft());
    }
}

TEST_F(SaverMainTest, ConfigurationRunEndsWithOneAfterOkOrCancel) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        // Without this the second pass's handler would take the dialog as already answered and
        // never queue its key.
        dialogSeen = HWND();
        AnswerDialogWith(key);
        EXPECT_EQ(Run(""), 1) << "key " << key;
        EXPECT_TRUE(dialogSeen);
        EXPECT_FALSE(IsWindow(dialogSeen));
    }
}

TEST_F(SaverMainTest, PreviousInstanceStopsTheSaverSilently) {
    // Any handle that is not empty will do.
    HINSTANCE previous = HINSTANCE::FromWord(0x0BAD);
    EXPECT_EQ(Run("/s", previous), 0);
    EXPECT_FALSE(saverWindow);
    EXPECT_EQ(headless::Counts().windows, 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(headless::Counts().hooks, 0);
}

TEST_F(SaverMainTest, PreviousInstanceDoesNotStopTheConfiguration) {
    AnswerDialogWith(VK_ESCAPE);
    EXPECT_EQ(Run("/c", HINSTANCE::FromWord(0x0BAD)), 1);
    EXPECT_TRUE(dialogSeen);
}

TEST_F(SaverMainTest, FailedClassOrWindowEndsWithZero) {
    for (headless::Operation op : {headless::Operation::RegisterClass,
                                   headless::Operation::CreateWindow}) {
        // Drops the failure set by the pass before, so that each pass tests one operation alone.
        headless::ClearFailures();
        headless::FailOperation(op);
        EXPECT_EQ(Run("/s"), 0);
        EXPECT_EQ(headless::Counts().windows, 0);
        EXPECT_TRUE(headless::MessageBoxes().empty());
    }
}

TEST_F(SaverMainTest, FailedDialogProcedureEndsWithZero) {
    // the first procedure instance is the hook's, the second the dialog's
    headless::FailOperation(headless::Operation::MakeProcInstance, 2);
    // Has no key to offer: should the dialog open after all, its loop ends instead of waiting for
    // ever.
    headless::SetIdleHandler([] { return false; });
    EXPECT_EQ(Run("/c"), 0);
    EXPECT_TRUE(NothingLeft());
}

}  // namespace
