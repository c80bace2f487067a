// The configuration dialog, run from its real template on the headless
// platform and driven through the keyboard and the mouse.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "password/password_state.h"
#include "platform/kernel.h"
#include "resources/resource_ids.h"
#include "saver_fixture.h"
#include "settings/config_dialog.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "shell/help_hook.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

// Each test opens the configuration dialog through Run, with steps that queue keys and clicks and
// then check the controls, the shared settings variables and control.ini. Queued input is handled
// only after the step that queued it returns, so the effect of a key is checked in the step after
// it or once Run is back. The last step of each script queues Escape or Return to close the
// dialog. Run's result tells the two endings apart: 1 when OK saved the settings, 0 when they were
// cancelled.
class ConfigDialogTest : public SaverTest {
protected:

    // Runs the dialog; each step runs when its loop has nothing left to do.
    int Run(std::vector<std::function<void()>> steps) {
        return RunScripted(hInstance, IDD_CONFIGURE, nullptr, SCREENSAVERCONFIGUREDIALOG, std::move(steps));
    }

    // Found from the OK button rather than from the active window, so it still names the
    // configuration dialog while another dialog is on top. It relies on configOkButton being set,
    // so it is called from steps only.
    static HWND Dialog() { return GetParent(configOkButton); }
    static std::string Field() { return ItemText(Dialog(), IDC_ZIK_COUNT); }
    // The field's text is selected when the dialog opens: typing replaces it.
    static void Type(const std::string& text) {
        // Queueing an empty text would press no key and leave the old count standing, so Delete
        // removes the selected text instead.
        if (text.empty()) headless::QueueKeyPress(VK_DELETE);
        else headless::QueueText(text);
    }
};

TEST_F(ConfigDialogTest, OpensWithTheDefaults) {
    int result = Run({[] {
        EXPECT_EQ(Field(), "8");
        EXPECT_EQ(IsDlgButtonChecked(Dialog(), IDC_PROTECTED), 0u);
        EXPECT_EQ(setPasswordButton, GetDlgItem(Dialog(), IDC_SET_PASSWORD));
        // The button follows the check box: with the flag at its default of 0 there is no password
        // to set.
        EXPECT_FALSE(IsWindowEnabled(setPasswordButton));
        EXPECT_EQ(GetFocus(), GetDlgItem(Dialog(), IDC_ZIK_COUNT));
        char caption[32];
        GetWindowText(Dialog(), caption, sizeof caption);
        EXPECT_STREQ(caption, "Scurrimps");
        Press(VK_ESCAPE);
    }});
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ControlIniExists()) << "Cancel writes nothing";
}

TEST_F(ConfigDialogTest, CountsInRangeAreWrittenCountFirstThenTheFlag) {
    // The two ends of the accepted range.
    for (const char* count : {"30", "1"}) {
        // Each pass starts without a file, so the keys found below were written by this pass and
        // not by the one before.
        std::filesystem::remove(configDir + "/control.ini");
        int result = Run({[count] {
            Type(count);
            Press(VK_RETURN);
        }});
        EXPECT_EQ(result, 1) << count;
        std::string ini = ReadControlIni();
        std::size_t countAt = ini.find(std::string("Number of ziks=") + count);
        std::size_t flagAt = ini.find("PWProtected=0");
        ASSERT_NE(countAt, std::string::npos) << ini;
        ASSERT_NE(flagAt, std::string::npos) << ini;
        // In a file that starts empty the keys stand in the order they were written, so the
        // positions show the order of the two writes.
        EXPECT_LT(countAt, flagAt);
        // Compared as a number, which tells 1 from 10, where the text search above would match
        // both.
        EXPECT_EQ(zikCount, std::atoi(count));
        EXPECT_TRUE(headless::MessageBoxes().empty());
    }
}

TEST_F(ConfigDialogTest, CountsOutOfRangeAreRefusedAndTheFieldReset) {
    struct Case {
        const char* typed;
        const char* shownAfter;
    };
    // A number above the range comes back as 30 and one below it as 1. Text without a number,
    // empty or "x", counts as too low and also ends at 1, not at the default of 8.
    const Case cases[] = {{"31", "30"}, {"99", "30"}, {"0", "1"}, {"-5", "1"}, {"", "1"}, {"x", "1"}};
    for (const Case& c : cases) {
        // Shown boxes add up over the cases; clearing them lets the step below expect exactly one.
        headless::ClearMessageBoxes();
        int result = Run({[&] {
                              Type(c.typed);
                              Press(VK_RETURN);
                          },
                          [&] {
                              // A failed ASSERT leaves only this step, not the whole test, but it
                              // does so before element 0 of an empty list is read.
                              ASSERT_EQ(headless::MessageBoxes().size(), 1u) << c.typed;
                              const headless::ShownMessageBox& box = headless::MessageBoxes()[0];
                              EXPECT_EQ(box.text, "Number of ziks must be between 1 and 30.");
                              EXPECT_EQ(box.caption, "Number of Ziks");
                              EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
                              EXPECT_EQ(box.owner, Dialog());
                              EXPECT_EQ(Field(), c.shownAfter) << "typed \"" << c.typed << '"';
                              Press(VK_ESCAPE);
                          }});
        EXPECT_EQ(result, 0);
        // No case may write the file, so it needs no removal between passes; a file left by one
        // case would fail here.
        EXPECT_FALSE(ControlIniExists()) << "nothing is written for \"" << c.typed << '"';
    }
}

TEST_F(ConfigDialogTest, AStoredCountAboveTheRangeIsShownThenRefused) {
    // Loading does not limit the count: 45 reaches the field as it stands, and only OK checks the
    // range.
    WriteControlIni("[ScreenSaver.Ziks]\r\nNumber of ziks=45\r\n");
    Run({[] {
             EXPECT_EQ(Field(), "45");
             Press(VK_RETURN);
         },
         [] {
             EXPECT_EQ(headless::MessageBoxes().size(), 1u);
             EXPECT_EQ(Field(), "30");
             Press(VK_ESCAPE);
         }});
    // The file is compared as a whole: the 30 put in the field is not saved, and no PWProtected
    // line is added.
    EXPECT_EQ(ReadControlIni(), "[ScreenSaver.Ziks]\r\nNumber of ziks=45\r\n");
}

TEST_F(ConfigDialogTest, TheCheckBoxEnablesSetPasswordAndCancelKeepsTheOldFlag) {
    const std::string before = "[ScreenSaver.Ziks]\r\nNumber of ziks=12\r\nPWProtected=0\r\n";
    WriteControlIni(before);
    // Alt+P both toggles the check box and moves the focus to it, which the space key in the next
    // step depends on.
    int result = Run({[] { Alt('p'); },
                      [] {
                          EXPECT_EQ(IsDlgButtonChecked(Dialog(), IDC_PROTECTED), 1u);
                          // The shared variable changes with the check box at once, before OK;
                          // only the write to the file waits for OK.
                          EXPECT_EQ(passwordProtected, 1);
                          EXPECT_TRUE(IsWindowEnabled(setPasswordButton));
                          Press(VK_SPACE, ' ');  // the focus is on the check box now
                      },
                      [] {
                          EXPECT_EQ(IsDlgButtonChecked(Dialog(), IDC_PROTECTED), 0u);
                          EXPECT_EQ(passwordProtected, 0);
                          EXPECT_FALSE(IsWindowEnabled(setPasswordButton));
                          RECT r;
                          GetWindowRect(GetDlgItem(Dialog(), IDC_PROTECTED), &r);
                          // A point 5 pixels inside the left edge and halfway down. For a box with
                          // left 20, top 40 and bottom 52 that is (25, 46).
                          headless::QueueClick(r.left + 5, (r.top + r.bottom) / 2);
                      },
                      [] {
                          EXPECT_EQ(IsDlgButtonChecked(Dialog(), IDC_PROTECTED), 1u);
                          EXPECT_TRUE(IsWindowEnabled(setPasswordButton));
                          Press(VK_ESCAPE);
                      }});
    EXPECT_EQ(result, 0);
    // Three toggles, by Alt+P, space and mouse, leave the box checked, so an unchanged
    // PWProtected=0 shows that Cancel wrote nothing.
    EXPECT_EQ(ReadControlIni(), before);
}

TEST_F(ConfigDialogTest, TheFlagIsSavedWithTheCount) {
    int result = Run({[] { Alt('p'); },
                      [] {
                          // Alt+P left the focus on the check box. With a nonzero last argument,
                          // WM_NEXTDLGCTL takes the window to focus from wParam; going through the
                          // dialog this way also selects the field's text, so that Type replaces
                          // it.
                          SendMessage(Dialog(), WM_NEXTDLGCTL, GetDlgItem(Dialog(), IDC_ZIK_COUNT).Word(), 1);
                          Type("12");
                          Press(VK_RETURN);
                      }});
    EXPECT_EQ(result, 1);
    std::string ini = ReadControlIni();
    EXPECT_NE(ini.find("Number of ziks=12"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PWProtected=1"), std::string::npos) << ini;
}

TEST_F(ConfigDialogTest, F1DoesNothing) {
    // The F1 hook must be in place for this test to mean anything: without it F1 would do nothing
    // in any dialog. The message is registered first because the hook sends its request under that
    // number.
    helpMessage = RegisterWindowMessage(appSection);
    filterHookProc = MakeProcInstance(HELPMESSAGEFILTERHOOKFUNCTION, hInstance);
    previousFilterHook = SetWindowsHook(WH_MSGFILTER, filterHookProc);
    int result = Run({[] { Press(VK_F1); },
                      [] {
                          EXPECT_EQ(Field(), "8");
                          EXPECT_EQ(GetFocus(), GetDlgItem(Dialog(), IDC_ZIK_COUNT));
                          EXPECT_TRUE(headless::MessageBoxes().empty());
                          EXPECT_TRUE(headless::HelpRequests().empty());
                          Press(VK_ESCAPE);
                      }});
    // The hook is removed before its procedure instance is freed, or the chain would still point
    // to a freed instance.
    UnhookWindowsHook(WH_MSGFILTER, filterHookProc);
    FreeProcInstance(filterHookProc);
    EXPECT_EQ(result, 0);
}

TEST_F(ConfigDialogTest, TheFocusIsOnOkAfterTheChangePasswordDialog) {
    // The flag is on from the start, so the button is enabled and Alt+S works without touching the
    // check box.
    WriteControlIni("[ScreenSaver.Ziks]\r\nPWProtected=1\r\n");
    // Declared outside the steps and captured by reference, so that the handle taken in the first
    // step can be compared in the later ones.
    HWND config;
    int result = Run({[&] {
                          config = Dialog();
                          Alt('s');
                      },
                      [&] {
                          HWND changePassword = GetActiveWindow();
                          ASSERT_NE(changePassword, config);
                          char caption[32];
                          GetWindowText(changePassword, caption, sizeof caption);
                          EXPECT_STREQ(caption, "Change Password");
                          // A modal dialog disables its owner for as long as it is open.
                          EXPECT_FALSE(IsWindowEnabled(config));
                          Press(VK_ESCAPE);
                      },
                      [&] {
                          EXPECT_EQ(GetActiveWindow(), config);
                          EXPECT_EQ(GetFocus(), configOkButton);
                          // The same after the change-password dialog's OK.
                          Alt('s');
                      },
                      [&] {
                          EXPECT_NE(GetActiveWindow(), config);
                          // The two entries must be equal, since differing ones are refused with
                          // the mismatch text; Tab moves from one field to the next.
                          headless::QueueText("abc");
                          Press(VK_TAB);
                          headless::QueueText("abc");
                          Press(VK_RETURN);
                      },
                      [&] {
                          EXPECT_EQ(GetActiveWindow(), config);
                          EXPECT_EQ(GetFocus(), configOkButton);
                          Press(VK_ESCAPE);
                      }});
    EXPECT_EQ(result, 0);
    std::string ini = ReadControlIni();
    // The inner dialog's OK writes the password itself, so cancelling the outer dialog does not
    // take it back. The count waits for the outer OK and is therefore absent.
    EXPECT_NE(ini.find("Password="), std::string::npos) << "the new password is kept after Cancel";
    EXPECT_EQ(ini.find("Number of ziks"), std::string::npos) << ini;
}

TEST_F(ConfigDialogTest, NoProcedureInstanceMeansNoChangePasswordDialog) {
    WriteControlIni("[ScreenSaver.Ziks]\r\nPWProtected=1\r\n");
    Run({[] {
             // Armed inside the step, when the configuration dialog is already open, so that the
             // failure meets the call made for Alt+S and not an earlier one.
             headless::FailOperation(headless::Operation::MakeProcInstance);
             Alt('s');
         },
         [] {
             EXPECT_EQ(GetActiveWindow(), Dialog());
             EXPECT_EQ(GetFocus(), GetDlgItem(Dialog(), IDC_ZIK_COUNT)) << "the focus is not moved";
             Press(VK_ESCAPE);
         }});
}

TEST_F(ConfigDialogTest, AFailedWriteIsReportedAndTheDialogStaysOpen) {
    char path[512];
    // The message names the full path of the file, so the expected text is built from the same
    // lookup.
    GetProfileFileName("control.ini", path, sizeof path);
    const std::string expected = std::string("The settings could not be saved to ") + path + ".";
    struct Case {
        // Which write fails, counted from the moment the failure is armed: 1 is the count, 2 is
        // the flag.
        int failingWrite;
        bool countWritten;
    };
    // When the first write fails the second is not tried, so neither key is there. When the second
    // fails the count is already in the file and stays: there is no rollback.
    for (Case c : {Case{1, false}, Case{2, true}}) {
        std::filesystem::remove(configDir + "/control.ini");
        headless::ClearMessageBoxes();
        int result = Run({[&] {
                              headless::FailOperation(headless::Operation::ProfileWrite, c.failingWrite);
                              Type("12");
                              Press(VK_RETURN);
                          },
                          [&] {
                              ASSERT_EQ(headless::MessageBoxes().size(), 1u);
                              const headless::ShownMessageBox& box = headless::MessageBoxes()[0];
                              EXPECT_EQ(box.text, expected);
                              EXPECT_EQ(box.caption, "Scurrimps");
                              EXPECT_EQ(box.type, MB_OK | MB_ICONHAND);
                              EXPECT_EQ(box.owner, Dialog());
                              EXPECT_TRUE(IsWindow(Dialog())) << "the dialog stays open";
                              // When the first write fails there may be no file at all; an empty
                              // text then serves both searches.
                              std::string ini = ControlIniExists() ? ReadControlIni() : "";
                              EXPECT_EQ(ini.find("Number of ziks=12") != std::string::npos, c.countWritten);
                              EXPECT_EQ(ini.find("PWProtected"), std::string::npos) << "the flag after the count";
                              Press(VK_RETURN);  // once the file can be written, OK saves
                          }});
        EXPECT_EQ(result, 1);
        EXPECT_NE(ReadControlIni().find("PWProtected=0"), std::string::npos);
        // Still the one box from the first attempt: the second OK saved both keys without a
        // report.
        EXPECT_EQ(headless::MessageBoxes().size(), 1u);
    }
}

// A control.ini that is a link leading nowhere cannot be saved: the box says
// so, the dialog stays, and the link is kept as it was.
TEST_F(ConfigDialogTest, ALinkThatLeadsNowhereGetsTheFailureBox) {
    std::filesystem::remove(configDir + "/control.ini");
    std::filesystem::create_symlink("../gone/control.ini", configDir + "/control.ini");
    Run({[] {
             Type("12");
             Press(VK_RETURN);
         },
         [this] {
             ASSERT_EQ(headless::MessageBoxes().size(), 1u);
             EXPECT_EQ(headless::MessageBoxes()[0].text,
                       "The settings could not be saved to " + configDir + "/control.ini.");
             EXPECT_TRUE(IsWindow(Dialog())) << "the dialog stays open";
             Press(VK_ESCAPE);
         }});
    EXPECT_EQ(std::filesystem::read_symlink(configDir + "/control.ini"), "../gone/control.ini");
}

// File names are UTF-8; the box shows them in the dialogs' Windows-1252.
TEST_F(ConfigDialogTest, TheFailedFileIsNamedInTheDialogsCharacterSet) {
    headless::SetConfigDir(configDir + "/zo\xC3\xAB\xE2\x98\x83");  // zoë and a snowman
    Run({[] {
             headless::FailOperation(headless::Operation::ProfileWrite);
             Type("12");
             Press(VK_RETURN);
         },
         [this] {
             ASSERT_EQ(headless::MessageBoxes().size(), 1u);
             // The letter ë is two bytes in UTF-8, C3 AB, and one in Windows-1252, EB. The snowman
             // has no Windows-1252 code, so its three bytes become a single question mark.
             EXPECT_EQ(headless::MessageBoxes()[0].text,
                       "The settings could not be saved to " + configDir + "/zo\xEB?/control.ini.");
             Press(VK_ESCAPE);
         }});
}

}  // namespace
