// The unlock prompt and the wrong-password notice.
#include <ostream>
#include <string>

#include "password/lock_settings.h"
#include "password/password_state.h"
#include "password/retry_delay.h"
#include "password/unlock_prompt.h"
#include "password_dialog_fixture.h"
#include "platform/core/user/user_internal.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "state/saver_state.h"
#include "case_names.h"

namespace {

// The window that is active while the notice runs over the prompt.
HWND ActiveNotice(HWND prompt) {
    HWND active = GetActiveWindow();
    return active != prompt && GetWindow(active, GW_OWNER) == prompt ? active : HWND();
}

}  // namespace

class UnlockPromptTest : public PasswordDialogTest {
protected:
    int Prompt(std::vector<std::function<void()>> steps) {
        return Run(IDD_GET_PASSWORD, DLGGETPASSWORD, std::move(steps));
    }
    // Steps that see the notice open over the prompt and close it with Enter.
    std::vector<std::function<void()>> CloseNotice() {
        return {[this] {
                    HWND notice = ActiveNotice(dialog);
                    ASSERT_TRUE(notice) << "the notice is not shown";
                    EXPECT_EQ(noticeOpen, 1);
                    EXPECT_TRUE(noticeProc);
                    char title[32];
                    GetWindowText(notice, title, sizeof title);
                    EXPECT_STREQ(title, "Scurrimps");
                    EXPECT_EQ(HICON::FromWord(static_cast<WORD>(SendDlgItemMessage(notice, IDC_PASSWORD_ICON, STM_GETICON, 0, 0))),
                              LoadIcon(nullptr, IDI_HAND));
                    char text[128];
                    GetDlgItemText(notice, IDC_STATIC, text, sizeof text);
                    EXPECT_STREQ(text, "Incorrect password;\n\nCheck your screen saver password and try again.");
                    noticesSeen++;
                    headless::AdvanceClock(RetryDelay());
                    Press(VK_RETURN);
                }};
    }
    int noticesSeen = 0;
};

TEST_F(UnlockPromptTest, OpensCentredTitledWithCloseGreyedAndFocusInTheField) {
    StorePassword("secret");
    Prompt({[this] {
        char title[32];
        GetWindowText(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Scurrimps");
        EXPECT_TRUE(IsWindowVisible(dialog));
        RECT r;
        GetWindowRect(dialog, &r);
        int width = r.right - r.left, height = r.bottom - r.top;
        EXPECT_EQ(r.left, 320 - width / 2);
        EXPECT_EQ(r.top, 240 - height / 2);
        EXPECT_EQ(HICON::FromWord(static_cast<WORD>(SendDlgItemMessage(dialog, IDC_PASSWORD_ICON, STM_GETICON, 0, 0))),
                  LoadIcon(nullptr, IDI_EXCLAMATION));
        UINT close = GetMenuState(GetSystemMenu(dialog, false), SC_CLOSE, MF_BYCOMMAND);
        EXPECT_EQ(close & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
        EXPECT_TRUE(HasFocus(IDC_PASSWORD_FIELD));
        Press(VK_ESCAPE);
    }});
}

// On a primary monitor smaller than the prompt and the notice, their
// captions and top-left corners are on it, not off its top and left.
TEST_F(UnlockPromptTest, LargerThanItsMonitorItKeepsItsCornerOnIt) {
    headless::SetScreenLayout({{2, 2}, {0, 0, 1026, 768}, {{0, 0, 2, 2}, {2, 0, 1026, 768}}});
    StorePassword("secret");
    std::vector<std::function<void()>> steps = {[] {
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_GT(r.right, 2);
        Type("guess");
        Press(VK_RETURN);
    }, [] {
        HWND notice = ActiveNotice(dialog);
        ASSERT_TRUE(notice);
        RECT r;
        GetWindowRect(notice, &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
    }};
    for (auto& step : CloseNotice()) steps.push_back(step);
    EXPECT_EQ(Prompt(steps), 0);
}

// The prompt over the running saver offers no help: the request that F1
// sends there is ignored, and no help window opens over the lock.
TEST_F(UnlockPromptTest, HelpRequestsAreIgnored) {
    StorePassword("secret");
    Prompt({[] { PostMessage(dialog, helpMessage, 0, 0); },
            [] {
                EXPECT_TRUE(headless::HelpRequests().empty());
                EXPECT_TRUE(headless::MessageBoxes().empty());
                EXPECT_EQ(GetActiveWindow(), dialog);
                Press(VK_ESCAPE);
            }});
}

TEST_F(UnlockPromptTest, RightPasswordInAnyLetterCaseUnlocks) {
    StorePassword("Secret");
    for (const char* typed : {"Secret", "SECRET", "sEcReT"}) {
        int result = Prompt({[=] {
            Type(typed);
            Press(VK_RETURN);
        }});
        EXPECT_EQ(result, 1) << typed;
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(UnlockPromptTest, WrongPasswordShowsTheNoticeOnceAndFails) {
    StorePassword("secret");
    int before = headless::Counts().procInstances;
    std::vector<std::function<void()>> steps = {[] {
        Type("guess");
        Press(VK_RETURN);
    }};
    for (auto& step : CloseNotice()) steps.push_back(step);
    EXPECT_EQ(Prompt(steps), 0);
    EXPECT_EQ(noticesSeen, 1);
    EXPECT_EQ(noticeOpen, 0);
    EXPECT_FALSE(noticeProc);
    EXPECT_EQ(headless::Counts().procInstances, before);

    // a new prompt starts empty
    Prompt({[this] {
        EXPECT_EQ(Text(IDC_PASSWORD_FIELD), "");
        Press(VK_ESCAPE);
    }});
}

// An empty entry and every prefix of the password are wrong passwords.
TEST_F(UnlockPromptTest, AnEmptyEntryAndEveryPrefixAreRefused) {
    const std::string password = "Secret";
    StorePassword(password.c_str());
    for (std::size_t length = 0; length < password.size(); ++length) {
        const std::string typed = password.substr(0, length);
        std::vector<std::function<void()>> steps = {[=] {
            Type(typed.c_str());
            Press(VK_RETURN);
        }};
        for (auto& step : CloseNotice()) steps.push_back(step);
        EXPECT_EQ(Prompt(steps), 0) << "\"" << typed << "\"";
    }
    EXPECT_EQ(noticesSeen, static_cast<int>(password.size()));
}

// Passwords whose encoded forms differ from the stored one in letter case
// alone are other passwords: with abc stored as kiC, these encode to KIc,
// kIC and KIC, and each is refused.
TEST_F(UnlockPromptTest, EncodedFormsAreComparedExactly) {
    StorePassword("abc");
    for (const char* lookAlike : {"\"H ", "\"*C", "\"H#"}) {
        ASSERT_NE(Encoded(lookAlike), Encoded("abc")) << lookAlike;
        ASSERT_EQ(lstrcmpi(Encoded(lookAlike).c_str(), Encoded("abc").c_str()), 0) << lookAlike;
        std::vector<std::function<void()>> steps = {[=] {
            Type(lookAlike);
            Press(VK_RETURN);
        }};
        for (auto& step : CloseNotice()) steps.push_back(step);
        EXPECT_EQ(Prompt(steps), 0) << lookAlike;
    }
    EXPECT_EQ(noticesSeen, 3);
}

// After each wrong password the notice holds the next attempt back for a
// delay that doubles from 1 s to 30 s: Enter, Escape, its button and its close
// do nothing before the delay has passed, and close it once it has.
TEST_F(UnlockPromptTest, NoticeHoldsTheNextAttemptBackForADoublingDelay) {
    StorePassword("secret");
    for (DWORD delay : {1000u, 2000u, 4000u, 8000u, 16000u, 30000u, 30000u}) {
        HWND notice;
        int result = Prompt({[] {
                                 Type("guess");
                                 Press(VK_RETURN);
                             },
                             [&] {
                                 notice = ActiveNotice(dialog);
                                 ASSERT_TRUE(notice) << "the notice is not shown";
                                 headless::AdvanceClock(delay - 1);
                                 Press(VK_RETURN);
                                 Press(VK_ESCAPE);
                                 PostMessage(notice, WM_SYSCOMMAND, SC_CLOSE, 0);
                                 PostMessage(notice, WM_CLOSE, 0, 0);
                                 PostMessage(notice, WM_COMMAND, IDOK, 0);
                             },
                             [&] {
                                 ASSERT_EQ(ActiveNotice(dialog), notice) << "gone before " << delay << " ms";
                                 headless::AdvanceClock(1);
                                 Press(VK_RETURN);
                             }});
        EXPECT_EQ(result, 0) << delay;
        EXPECT_EQ(noticeOpen, 0) << "after " << delay << " ms";
    }
}

TEST_F(UnlockPromptTest, TheDelayIsForgottenWhenTheSaverStartsAgain) {
    RecordWrongAttempt();
    RecordWrongAttempt();
    EXPECT_FALSE(RetryAllowed());
    RememberLockSettings();  // what a saver does as it starts
    EXPECT_TRUE(RetryAllowed());
    RecordWrongAttempt();
    EXPECT_EQ(RetryDelay(), 1000u);
}

// Twenty masked characters are wider than the field, which does not scroll,
// so the longest entries are put in by the program.
TEST_F(UnlockPromptTest, StoredValueIsComparedByItsFirstTwentyCharacters) {
    StoreRawPassword(Encoded("abcdefghijklmnopqrst") + "EXTRA");
    EXPECT_EQ(Prompt({[] {
                  SetDlgItemText(dialog, IDC_PASSWORD_FIELD, "abcdefghijklmnopqrst");
                  Press(VK_RETURN);
              }}),
              1);
}

TEST_F(UnlockPromptTest, FieldIsLimitedToTwentyCharacters) {
    Prompt({[] { Press(VK_ESCAPE); }});
    ASSERT_EQ(Limits().size(), 1u);
    EXPECT_EQ(Limits()[0].fieldId, IDC_PASSWORD_FIELD);
    EXPECT_EQ(Limits()[0].limit, 20u);
}

TEST_F(UnlockPromptTest, ProtectionWithoutPasswordUnlocksOnlyAnEmptyEntry) {
    EXPECT_EQ(Prompt({[] { Press(VK_RETURN); }}), 1);
    std::vector<std::function<void()>> steps = {[] {
        Type("x");
        Press(VK_RETURN);
    }};
    for (auto& step : CloseNotice()) steps.push_back(step);
    EXPECT_EQ(Prompt(steps), 0);
    EXPECT_EQ(noticesSeen, 1);
}

TEST_F(UnlockPromptTest, CancelAndEscapeFailWithoutTheNotice) {
    StorePassword("secret");
    EXPECT_EQ(Prompt({[this] {
                  Type("secret");
                  Click(IDCANCEL);
              }}),
              0);
    EXPECT_EQ(Prompt({[] {
                  Type("secret");
                  Press(VK_ESCAPE);
              }}),
              0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(UnlockPromptTest, SystemCommandsDoNotLeaveThePrompt) {
    StorePassword("secret");
    EXPECT_EQ(Prompt({[] {
                          for (WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE, SC_TASKLIST, SC_HOTKEY})
                              PostMessage(dialog, WM_SYSCOMMAND, command, 0);
                      },
                      [] {
                          EXPECT_TRUE(IsWindowVisible(dialog));
                          Type("secret");
                          Press(VK_RETURN);
                      }}),
              1);
}

TEST_F(UnlockPromptTest, NoNoticeWhenItsProcedureCannotBeMade) {
    StorePassword("secret");
    headless::FailOperation(headless::Operation::MakeProcInstance);
    EXPECT_EQ(Prompt({[] {
                  Type("guess");
                  Press(VK_RETURN);
              }}),
              0);
    EXPECT_EQ(noticeOpen, 0);
}

// Another program taking the focus does not make the prompt inactive: it
// stays the window that the typing goes to, and yields only to its notice.
TEST_F(UnlockPromptTest, ThePromptStaysActiveWhenAnotherProgramTakesTheFocus) {
    StorePassword("secret");
    EXPECT_EQ(Prompt({[] { headless::QueueFocus(dialog, false); },
                      [] {
                          EXPECT_EQ(GetActiveWindow(), dialog);
                          Type("secret");
                          Press(VK_RETURN);
                      }}),
              1);
}

TEST_F(UnlockPromptTest, TheNoticeTakesTheActivationAndKeepsIt) {
    StorePassword("secret");
    HWND notice = HWND();
    EXPECT_EQ(Prompt({[] {
                          Type("guess");
                          Press(VK_RETURN);
                      },
                      [&] {
                          notice = ActiveNotice(dialog);
                          ASSERT_TRUE(notice) << "the notice has the activation";
                          SetActiveWindow(dialog);
                          EXPECT_EQ(GetActiveWindow(), notice) << "the prompt cannot take it back";
                          for (WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_TASKLIST, SC_HOTKEY})
                              PostMessage(notice, WM_SYSCOMMAND, command, 0);
                      },
                      [&] {
                          EXPECT_TRUE(IsWindow(notice)) << "no system command leaves the notice";
                          EXPECT_EQ(GetActiveWindow(), notice);
                          headless::AdvanceClock(RetryDelay());
                          Press(VK_RETURN);
                      }}),
              0) << "a wrong password fails the prompt once the notice is closed";
}

// The notice's Close goes the way of any dialog's: it closes the notice as
// its button would, once the delay has passed, and the prompt fails.
TEST_F(UnlockPromptTest, TheNoticesCloseCommandClosesIt) {
    StorePassword("secret");
    EXPECT_EQ(Prompt({[] {
                          Type("guess");
                          Press(VK_RETURN);
                      },
                      [] {
                          HWND notice = ActiveNotice(dialog);
                          ASSERT_TRUE(notice);
                          headless::AdvanceClock(RetryDelay());
                          PostMessage(notice, WM_SYSCOMMAND, SC_CLOSE, 0);
                      }}),
              0);
    EXPECT_EQ(noticeOpen, 0);
}

// Another program destroyed the prompt's window: a prompt that no one sees
// must not go on taking the typing, not even the right password.
TEST_F(UnlockPromptTest, ADestroyedPromptWindowCancelsThePrompt) {
    StorePassword("secret");
    EXPECT_EQ(Prompt({[] {
                  Type("secret");
                  platform::CoreEventSink().OnWindowLost(platform::NativeOf(dialog));
              },
              [] { Press(VK_RETURN); }}),
              0);
    EXPECT_FALSE(IsWindow(dialog));
}
