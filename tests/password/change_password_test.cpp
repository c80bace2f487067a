// The change-password dialog: its two modes, the checks on OK, help, and a
// write that fails.
#include <cstring>
#include <string>

#include "password/change_password.h"
#include "password/password_state.h"
#include "password_dialog_fixture.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "settings/settings_store.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

class ChangePasswordTest : public PasswordDialogTest {
protected:
    // Returns what the dialog ended with: 1 after a successful OK, 0 after Cancel. The effect of
    // an input is checked in the step after the one that makes it.
    int Change(std::vector<std::function<void()>> steps) {
        return Run(IDD_CHANGE_PASSWORD, DLGCHANGEPASSWORD, std::move(steps));
    }
    // The default text tells a missing entry from an empty one, which reads as an empty string.
    std::string Stored() const {
        char buffer[64];
        GetPrivateProfileString("ScreenSaver", "Password", "<none>", buffer, sizeof buffer, "control.ini");
        return buffer;
    }
    void ExpectNewFieldsEnabled(bool enabled) const {
        for (int id : {IDC_NEW_FIELD, IDC_NEW_LABEL, IDC_RETYPE_FIELD, IDC_RETYPE_LABEL})
            EXPECT_EQ(Enabled(id), enabled) << "control " << id;
    }
    // Exactly one box may be on record, so a test can call this for its first box only. The ASSERT
    // leaves just this helper; the calling step goes on.
    void ExpectStopBox(const char* text) const {
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        const headless::ShownMessageBox& box = headless::MessageBoxes()[0];
        EXPECT_EQ(box.owner, dialog);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "Change Password");
        EXPECT_EQ(box.type, MB_OK | MB_ICONHAND);
    }
    static std::string WindowTitle(HWND window) {
        char buffer[64] = {};
        GetWindowText(window, buffer, sizeof buffer);
        return buffer;
    }
    // Counts over the whole record, so the number grows from one run of the dialog to the next
    // within a test.
    int HelpQuits() const {
        int n = 0;
        for (const headless::HelpRequest& request : headless::HelpRequests())
            if (request.command == HELP_QUIT) ++n;
        return n;
    }
};

TEST_F(ChangePasswordTest, SetModeEnablesOkOnlyWhileTheNewFieldHoldsText) {
    Change({[this] {
                // Nothing is stored, so there is no old password to ask for.
                EXPECT_FALSE(Enabled(IDC_OLD_FIELD));
                EXPECT_FALSE(Enabled(IDC_OLD_LABEL));
                EXPECT_TRUE(HasFocus(IDC_NEW_FIELD));
                EXPECT_FALSE(Enabled(IDOK));
                // With OK disabled the default moves to Cancel, so Return cannot confirm an empty
                // password here.
                EXPECT_EQ(DefaultId(), IDCANCEL);
                Type("a");
            },
            [this] {
                EXPECT_TRUE(Enabled(IDOK));
                EXPECT_EQ(DefaultId(), IDOK);
                Backspaces(1);
            },
            [this] {
                EXPECT_FALSE(Enabled(IDOK));
                EXPECT_EQ(DefaultId(), IDCANCEL);
                Press(VK_RETURN);  // acts as Cancel
            }});
    EXPECT_EQ(Stored(), "<none>");
    // Cancelling does not even create an empty entry in the file.
    EXPECT_EQ(FileText(), "");
}

TEST_F(ChangePasswordTest, ChangeModeEnablesTheNewFieldsWhileTheOldFieldHoldsText) {
    StorePassword("secret");
    Change({[this] {
                EXPECT_TRUE(HasFocus(IDC_OLD_FIELD));
                ExpectNewFieldsEnabled(false);
                // OK is open from the start here because an empty new password is allowed: it
                // clears the stored one.
                EXPECT_TRUE(Enabled(IDOK));
                EXPECT_EQ(DefaultId(), IDOK);
                Type("se");
            },
            [this] {
                ExpectNewFieldsEnabled(true);
                // Two backspaces take away both letters; the state follows the text now in the
                // field, not the fact that something was typed.
                Backspaces(2);
            },
            [this] {
                ExpectNewFieldsEnabled(false);
                Press(VK_ESCAPE);
            }});
}

TEST_F(ChangePasswordTest, SetModeWritesTheEncodedNewPassword) {
    EXPECT_EQ(Change({[] {
                  Type("NewOne");
                  Press(VK_TAB);
                  Type("newone");  // differs only in letter case
                  Press(VK_RETURN);
              }}),
              1);
    // NewOne and NEWONE give the same stored form, so letter case is lost on the way in.
    EXPECT_EQ(Stored(), Encoded("NEWONE"));
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The bytes control.ini gets for letters that have no capitals in the
// platform's character set: stored as the original platform stored them.
TEST_F(ChangePasswordTest, LettersWithoutCapitalsAreStoredAsTyped) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"\x9A", "\xB0"}, Case{"\x9C", "\xB6"}, Case{"\x9E", "\xB4"},
                          Case{"\xFF", "\xD4"}, Case{"pa\x9Ass", "\xE7\xB7\xF6\x2E\x7D"}}) {
        WritePrivateProfileString("ScreenSaver", "Password", nullptr, "control.ini");
        EXPECT_EQ(Change({[&] {
                      Type(c.typed);
                      Press(VK_TAB);
                      Type(c.typed);
                      Press(VK_RETURN);
                  }}),
                  1);
        EXPECT_EQ(Stored(), c.stored) << "typed " << c.typed;
    }
}

TEST_F(ChangePasswordTest, ChangeModeAcceptsTheOldPasswordInOtherLetterCase) {
    StorePassword("Secret");
    EXPECT_EQ(Change({[] {
                  Type("sECRET");
                  Press(VK_TAB);
                  Type("fresh");
                  Press(VK_TAB);
                  Type("fresh");
                  Press(VK_RETURN);
              }}),
              1);
    EXPECT_EQ(Stored(), Encoded("fresh"));
}

// An old password whose encoded form matches the stored one in all but
// letter case is a wrong one.
TEST_F(ChangePasswordTest, ChangeModeComparesTheEncodedFormsExactly) {
    StorePassword("abc");
    // The whole file is kept, so a change to another entry would show too.
    const std::string before = FileText();
    EXPECT_EQ(Change({[] {
                          // This text is picked to fit the encoded form of abc; another stored
                          // password or encoding needs another text, or the test would pass on any
                          // wrong password.
                          Type("\"H ");
                          Press(VK_TAB);
                          Type("fresh");
                          Press(VK_TAB);
                          Type("fresh");
                          Press(VK_RETURN);
                      },
                      [this] {
                          ExpectStopBox(wrongOldPasswordText);
                          Press(VK_ESCAPE);
                      }}),
              0);
    EXPECT_EQ(FileText(), before);
}

// Every prefix of the old password is a wrong old password; an empty one
// does not even let the new fields be used (ChangeModeEnablesTheNewFields...).
TEST_F(ChangePasswordTest, EveryPrefixOfTheOldPasswordIsRefused) {
    const std::string password = "Secret";
    StorePassword(password.c_str());
    const std::string before = FileText();
    for (std::size_t length = 1; length < password.size(); ++length) {
        const std::string typed = password.substr(0, length);
        headless::ClearMessageBoxes();
        EXPECT_EQ(Change({[=] {
                              Type(typed.c_str());
                              Press(VK_TAB);
                              Type("fresh");
                              Press(VK_TAB);
                              Type("fresh");
                              Press(VK_RETURN);
                          },
                          [this] {
                              ExpectStopBox(wrongOldPasswordText);
                              Press(VK_ESCAPE);
                          }}),
                  0)
            << typed;
        EXPECT_EQ(FileText(), before) << typed;
    }
}

TEST_F(ChangePasswordTest, WrongOldPasswordClearsAllFields) {
    StorePassword("secret");
    const std::string before = FileText();
    EXPECT_EQ(Change({[] {
                          // Both new entries match, so the box can only be about the old password.
                          Type("wrong");
                          Press(VK_TAB);
                          Type("fresh");
                          Press(VK_TAB);
                          Type("fresh");
                          Press(VK_RETURN);
                      },
                      [this] {
                          ExpectStopBox(wrongOldPasswordText);
                          for (int id : {IDC_OLD_FIELD, IDC_NEW_FIELD, IDC_RETYPE_FIELD}) EXPECT_EQ(Text(id), "") << id;
                          ExpectNewFieldsEnabled(false);
                          EXPECT_TRUE(HasFocus(IDC_OLD_FIELD));
                          EXPECT_TRUE(IsWindowVisible(dialog));
                          Press(VK_ESCAPE);
                      }}),
              0);
    EXPECT_EQ(FileText(), before);
}

TEST_F(ChangePasswordTest, MismatchClearsTheNewFieldsAndKeepsTheOld) {
    StorePassword("secret");
    Change({[] {
                Type("secret");
                Press(VK_TAB);
                Type("one");
                Press(VK_TAB);
                Type("two");
                Press(VK_RETURN);
            },
            [this] {
                ExpectStopBox(mismatchText);
                // The old password was right, so it need not be typed again and the focus goes to
                // the new field.
                EXPECT_EQ(Text(IDC_OLD_FIELD), "secret");
                EXPECT_EQ(Text(IDC_NEW_FIELD), "");
                EXPECT_EQ(Text(IDC_RETYPE_FIELD), "");
                EXPECT_TRUE(HasFocus(IDC_NEW_FIELD));
                Press(VK_ESCAPE);
            }});
    EXPECT_EQ(Stored(), Encoded("secret"));
}

TEST_F(ChangePasswordTest, MismatchInSetModeMakesCancelTheDefaultAgain) {
    Change({[] {
                Type("one");
                Press(VK_TAB);
                Type("two");
                Press(VK_RETURN);
            },
            [this] {
                ExpectStopBox(mismatchText);
                // Emptying the new field brings back the state in which OK is off; another Return
                // would then cancel.
                EXPECT_FALSE(Enabled(IDOK));
                EXPECT_EQ(DefaultId(), IDCANCEL);
                EXPECT_TRUE(HasFocus(IDC_NEW_FIELD));
                Press(VK_ESCAPE);
            }});
    EXPECT_EQ(Stored(), "<none>");
}

TEST_F(ChangePasswordTest, EmptyNewPasswordClearsTheStoredOne) {
    StorePassword("secret");
    EXPECT_EQ(Change({[] {
                  Type("secret");
                  Press(VK_RETURN);
              }}),
              1);
    // Empty, not the default of Stored: the entry stays in the file without a value.
    EXPECT_EQ(Stored(), "");
    // The line breaks on both sides pin the whole line, so a longer value or another name ending
    // in Password does not match.
    EXPECT_NE(FileText().find("\nPassword=\n"), std::string::npos);
}

TEST_F(ChangePasswordTest, CancelWritesNothing) {
    StorePassword("secret");
    const std::string before = FileText();
    // The fields hold what OK would accept, so nothing but the Cancel button keeps the file as it
    // was.
    EXPECT_EQ(Change({[this] {
                  Type("secret");
                  Press(VK_TAB);
                  Type("fresh");
                  Press(VK_TAB);
                  Type("fresh");
                  Click(IDCANCEL);
              }}),
              0);
    EXPECT_EQ(FileText(), before);
}

TEST_F(ChangePasswordTest, FieldsAreLimitedToTwentyCharacters) {
    // The limits are set while the dialog opens, so it can close at once.
    Change({[] { Press(VK_ESCAPE); }});
    ASSERT_EQ(Limits().size(), 3u);
    const int fields[] = {IDC_OLD_FIELD, IDC_NEW_FIELD, IDC_RETYPE_FIELD};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Limits()[i].fieldId, fields[i]);
        EXPECT_EQ(Limits()[i].limit, 20u);
    }
}

// Twenty masked characters are wider than the field, which does not scroll,
// so the old password is put in by the program.
TEST_F(ChangePasswordTest, StoredValueIsReadByItsFirstTwentyCharacters) {
    // Twenty characters from a to t plus five more make a stored value of 25; the comparison must
    // stop before EXTRA.
    StoreRawPassword(Encoded("abcdefghijklmnopqrst") + "EXTRA");
    // The new fields open once the old one holds text, which has to happen before Tab can reach
    // them.
    EXPECT_EQ(Change({[] { SetDlgItemText(dialog, IDC_OLD_FIELD, "abcdefghijklmnopqrst"); },
                      [] {
                          Press(VK_TAB);
                          Type("x");
                          Press(VK_TAB);
                          Type("x");
                          Press(VK_RETURN);
                      }}),
              1);
    EXPECT_EQ(Stored(), Encoded("x"));
}

TEST_F(ChangePasswordTest, HelpShowsTheTopicAndClosesWithTheDialog) {
    // Declared outside the steps because it is filled in one, used in the next and checked after
    // the dialog has closed.
    HWND help;
    Change({[this] { Click(IDC_PASSWORD_HELP); },
            [&help] {
                help = GetActiveWindow();
                EXPECT_NE(help, dialog);
                EXPECT_EQ(WindowTitle(help), "Scurrimps Help");
                EXPECT_TRUE(IsWindowVisible(help));
                EXPECT_EQ(helpOpened, 1);
                PostMessage(dialog, helpMessage, 0, 0);  // what F1 sends
            },
            [&help] {
                ASSERT_EQ(headless::HelpRequests().size(), 2u);
                for (const headless::HelpRequest& request : headless::HelpRequests()) {
                    EXPECT_EQ(request.window, dialog);
                    EXPECT_EQ(request.file, "control.hlp");
                    EXPECT_EQ(request.command, HELP_CONTEXT);
                    EXPECT_EQ(request.data, PASSWORD_HELP_CONTEXT);
                    EXPECT_EQ(request.result, 1);
                }
                EXPECT_TRUE(headless::MessageBoxes().empty());
                EXPECT_TRUE(IsWindow(help)) << "the same window shows the topic again";
                EXPECT_TRUE(IsWindowVisible(dialog));
                // The help window is active, and without this Escape would go there instead of to
                // the dialog.
                SetActiveWindow(dialog);  // back to the dialog, and Cancel
                Press(VK_ESCAPE);
            }});
    EXPECT_EQ(HelpQuits(), 1);
    EXPECT_FALSE(IsWindow(help)) << "the help window closes with the dialog";
}

// A help file that is not there, or a help window that cannot be made.
TEST_F(ChangePasswordTest, HelpThatCannotStartShowsTheFailureMessage) {
    const std::function<void()> failures[] = {
        [] { std::strcpy(helpFileName, "nohelp.hlp"); },
        [] { headless::FailOperation(headless::Operation::CreateWindow, 1, true); },
    };
    for (const std::function<void()>& makeHelpFail : failures) {
        // Comparing addresses finds the first pass, which works because the loop variable is a
        // reference to the array element. The framework's own SetUp covers that pass, and its
        // TearDown covers the last.
        if (&makeHelpFail != &failures[0]) {  // a fresh program run for each
            TearDown();
            SetUp();
        }
        Change({[&makeHelpFail, this] {
                    // Called inside a step, when the dialog is already open; failing CreateWindow
                    // earlier would hit the dialog itself.
                    makeHelpFail();
                    Click(IDC_PASSWORD_HELP);
                },
                [] {
                    PostMessage(dialog, helpMessage, 0, 0);  // what F1 sends
                },
                [] {
                    // A failed attempt is recorded as well, and the second is made although the
                    // first one failed.
                    ASSERT_EQ(headless::HelpRequests().size(), 2u);
                    for (const headless::HelpRequest& request : headless::HelpRequests()) {
                        EXPECT_EQ(request.command, HELP_CONTEXT);
                        EXPECT_EQ(request.result, 0);
                    }
                    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
                    for (const headless::ShownMessageBox& box : headless::MessageBoxes()) {
                        EXPECT_EQ(box.owner, dialog);
                        EXPECT_EQ(box.text, helpFailedText);
                        EXPECT_EQ(box.caption, "Scurrimps");
                        EXPECT_EQ(box.type, 0u);
                    }
                    EXPECT_TRUE(IsWindowVisible(dialog));
                    EXPECT_EQ(helpOpened, 0);
                    headless::ClearFailures();
                    Press(VK_ESCAPE);
                }});
        EXPECT_EQ(HelpQuits(), 0) << "help never started, so it is not asked to quit";
    }
}

TEST_F(ChangePasswordTest, NoHelpQuitWithoutAnyHelpRequest) {
    Change({[] { Press(VK_ESCAPE); }});
    // Closing sends a quit only after help has started; a request here would mean that the
    // condition was lost.
    EXPECT_TRUE(headless::HelpRequests().empty());
}

// Help started once in the run is asked to quit by every later close of the
// dialog, by Cancel and by OK.
TEST_F(ChangePasswordTest, HelpStartedEarlierIsAskedToQuitOnOkAndCancel) {
    // Three steps: the click opens help, the first Escape closes only the help window, and the
    // second closes the dialog. The quit is still sent, so it depends on help having started, not
    // on its window being there.
    Change({[this] { Click(IDC_PASSWORD_HELP); }, [] { Press(VK_ESCAPE); /* closes the help window */ },
            [] { Press(VK_ESCAPE); }});
    EXPECT_EQ(HelpQuits(), 1);
    Change({[] { Press(VK_ESCAPE); }});
    EXPECT_EQ(HelpQuits(), 2);
    Change({[] {
        Type("x");
        Press(VK_TAB);
        Type("x");
        Press(VK_RETURN);
    }});
    ASSERT_EQ(HelpQuits(), 3);
    EXPECT_EQ(headless::HelpRequests().back().file, "control.hlp");
}

TEST_F(ChangePasswordTest, FailedWriteIsReportedAndTheDialogStaysOpen) {
    StorePassword("secret");
    const std::string before = FileText();
    // Set after StorePassword, so that the dialog's write is the one to fail. It fails once; the
    // second Return succeeds.
    headless::FailOperation(headless::Operation::ProfileWrite);
    EXPECT_EQ(Change({[] {
                          Type("secret");
                          Press(VK_TAB);
                          Type("fresh");
                          Press(VK_TAB);
                          Type("fresh");
                          Press(VK_RETURN);
                      },
                      [this, &before] {
                          std::string text = "The password could not be saved to " + configDir + "/control.ini.";
                          ExpectStopBox(text.c_str());
                          EXPECT_TRUE(IsWindowVisible(dialog));
                          EXPECT_EQ(FileText(), before);
                          // The fields still hold their text, so Return alone tries again, and the
                          // 1 expected from Change comes from this second try.
                          Press(VK_RETURN);  // the write works this time
                      }}),
              1);
    EXPECT_EQ(Stored(), Encoded("fresh"));
}

// File names are UTF-8; the box shows them in the dialogs' Windows-1252.
TEST_F(ChangePasswordTest, TheFailedFileIsNamedInTheDialogsCharacterSet) {
    // The ë is the two bytes C3 AB in UTF-8 and the single byte EB in Windows-1252; the snowman
    // has no place there and becomes a question mark.
    headless::SetConfigDir(configDir + "/zo\xC3\xAB\xE2\x98\x83");  // zoë and a snowman
    headless::FailOperation(headless::Operation::ProfileWrite);
    Change({[] {
                Type("x");
                Press(VK_TAB);
                Type("x");
                Press(VK_RETURN);
            },
            [this] {
                // configDir itself has not changed, so the added directory is spelled out again in
                // its converted form.
                std::string text = "The password could not be saved to " + configDir + "/zo\xEB?/control.ini.";
                ExpectStopBox(text.c_str());
                Press(VK_ESCAPE);
            }});
}

}  // namespace
