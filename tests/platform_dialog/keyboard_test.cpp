// The dialog's keyboard: tab order, default button, Enter and Esc, mnemonics,
// Space and the mouse on buttons.
#include "dialog_fixture.h"
#include "resources/resource_ids.h"

namespace {

// Drives two dialog templates with keys, mouse events and direct messages, then checks focus,
// button styles, check state and the recorded commands. Each test passes Run a list of steps:
// input sent in one step is checked in the next, so the order of the steps is part of the test. A
// step must finally end the dialog, either by EndDialog or through input that gives a closing
// command. The helper masks the window style to its low four bits, which hold the button type, so
// that other style bits do not disturb a comparison.
DWORD ButtonType(HWND button) { return static_cast<DWORD>(GetWindowLong(button, GWL_STYLE)) & 0x0F; }

}  // namespace

using KeyboardTest = DialogTest;

TEST_F(KeyboardTest, TabAndShiftTabFollowTemplateOrderAndWrap) {
    // Each key, then the control that should have the focus.
    struct Move {
        bool back;
        int focus;
    };
    // Focus starts on IDC_ZIK_COUNT. Four Tabs reach IDC_PROTECTED, the fifth wraps to
    // IDC_ZIK_COUNT, and the first Shift+Tab wraps back to IDC_PROTECTED, so both ends are crossed
    // in both directions.
    const Move moves[] = {{false, IDOK},        {false, IDCANCEL}, {false, IDC_SET_PASSWORD},
                          {false, IDC_PROTECTED},  {false, IDC_ZIK_COUNT}, {true, IDC_PROTECTED},
                          {true, IDC_SET_PASSWORD}, {true, IDCANCEL}};
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        EXPECT_TRUE(HasFocus(IDC_ZIK_COUNT)) << "WM_INITDIALOG's true puts the focus on the first tab stop";
        if (moves[0].back) ShiftTab(); else Press(VK_TAB);
    });
    // Step i checks move i and then sends the key for move i + 1. The index is captured by value
    // because the lambdas run later, inside Run, when the loop variable is gone.
    for (std::size_t i = 0; i < std::size(moves); ++i)
        steps.push_back([&, i] {
            EXPECT_TRUE(HasFocus(moves[i].focus)) << "after move " << i;
            if (i + 1 < std::size(moves)) {
                if (moves[i + 1].back) ShiftTab(); else Press(VK_TAB);
            } else {
                // 5 is neither IDOK (1) nor IDCANCEL (2), so getting it back from Run shows that
                // the dialog ended here and not through a command.
                EndDialog(dialog, 5);
            }
        });
    EXPECT_EQ(Run(IDD_CONFIGURE, steps), 5);
}

TEST_F(KeyboardTest, TabSkipsDisabledAndHiddenControls) {
    // Set before Run so that the controls have already changed when the first Tab arrives. Tab
    // then goes from OK straight to IDC_PROTECTED, past the hidden Cancel and the disabled Set
    // Password.
    onInit = [](HWND d) {
        EnableWindow(GetDlgItem(d, IDC_SET_PASSWORD), false);
        ShowWindow(GetDlgItem(d, IDCANCEL), SW_HIDE);
    };
    Run(IDD_CONFIGURE, {[] { Press(VK_TAB); },
                     [&] { EXPECT_TRUE(HasFocus(IDOK)); Press(VK_TAB); },
                     [&] { EXPECT_TRUE(HasFocus(IDC_PROTECTED)); Press(VK_TAB); },
                     [&] { EXPECT_TRUE(HasFocus(IDC_ZIK_COUNT)); EndDialog(dialog, 0); }});
}

TEST_F(KeyboardTest, DmSetDefIdRestylesButtonsAndEnterFollowsIt) {
    int result = Run(IDD_CHANGE_PASSWORD, {[&] {
        EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), IDOK);
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), IDCANCEL);
        // Changing the default id must also swap the styles: the new button gains the default look
        // and the old one loses it, so two defaults are not shown at once.
        EXPECT_EQ(ButtonType(Item(IDCANCEL)), BS_DEFPUSHBUTTON);
        EXPECT_EQ(ButtonType(Item(IDOK)), BS_PUSHBUTTON);
        // Enter must follow the id set above, so this ends the dialog with IDCANCEL although the
        // template's default was IDOK.
        Press(VK_RETURN);
    }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(KeyboardTest, EnterWithTheDefaultButtonDisabledGivesNoCommand) {
    Run(IDD_CHANGE_PASSWORD, {[&] {
                              EnableWindow(Item(IDOK), false);
                              Press(VK_RETURN);
                          },
                          [&] {
                              EXPECT_TRUE(commands.empty());
                              // Enter has left the dialog open, so Esc is needed to end it. The
                              // final list then holds just IDCANCEL, which also shows that no late
                              // IDOK came from the Enter.
                              Press(VK_ESCAPE);
                          }});
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(KeyboardTest, EnterWithoutDefaultIdGivesIdOk) {
    int result = Run(IDD_CHANGE_PASSWORD, {[&] {
        // Id 0 leaves the dialog without a default button, and Enter must then fall back to IDOK.
        SendMessage(dialog, DM_SETDEFID, 0, 0);
        Press(VK_RETURN);
    }});
    EXPECT_EQ(result, IDOK);
    // An assertion rather than an expectation, because the next line indexes the list and must not
    // run when it is empty.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
}

TEST_F(KeyboardTest, EscapeIsCancel) {
    EXPECT_EQ(Run(IDD_CONFIGURE, {[] { Press(VK_ESCAPE); }}), IDCANCEL);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(KeyboardTest, FocusOnAPushButtonMakesItTheDefault) {
    // Two Tabs, one per step, take the focus from IDC_ZIK_COUNT over OK to Cancel.
    int result = Run(IDD_CONFIGURE, {[] { Press(VK_TAB); },
                                  [] { Press(VK_TAB); },
                                  [&] {
                                      EXPECT_TRUE(HasFocus(IDCANCEL));
                                      EXPECT_EQ(ButtonType(Item(IDCANCEL)), BS_DEFPUSHBUTTON);
                                      EXPECT_EQ(ButtonType(Item(IDOK)), BS_PUSHBUTTON);
                                      // Back over OK to IDC_ZIK_COUNT, which is no push button;
                                      // the default must then return to OK instead of staying with
                                      // the last button focused.
                                      ShiftTab();
                                      ShiftTab();
                                  },
                                  [&] {
                                      EXPECT_TRUE(HasFocus(IDC_ZIK_COUNT));
                                      EXPECT_EQ(ButtonType(Item(IDOK)), BS_DEFPUSHBUTTON);
                                      EXPECT_EQ(ButtonType(Item(IDCANCEL)), BS_PUSHBUTTON);
                                      // Three keys in one step: the Enter must be handled after
                                      // both Tabs have moved the focus, otherwise the result would
                                      // be IDOK and not IDCANCEL.
                                      Press(VK_TAB);
                                      Press(VK_TAB);
                                      Press(VK_RETURN);
                                  }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(KeyboardTest, AltLetterClicksButtonsAndTogglesTheCheckBox) {
    Run(IDD_CONFIGURE, {[] { Alt('s'); },
                     [&] {
                         EXPECT_EQ(CountOf(IDC_SET_PASSWORD, BN_CLICKED), 1);
                         EXPECT_TRUE(HasFocus(IDC_ZIK_COUNT)) << "a push button's mnemonic leaves the focus";
                         Alt('p');
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 1u);
                         EXPECT_EQ(CountOf(IDC_PROTECTED, BN_CLICKED), 1);
                         EXPECT_TRUE(HasFocus(IDC_PROTECTED));
                         // With the focus on the check box, the letter works as a mnemonic without
                         // Alt and toggles the box a second time, from 1 back to 0.
                         Press('P', 'p');  // a plain letter outside an edit field
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 0u);
                         // Disabled after its first click, so the count has to stay at 1 when the
                         // same mnemonic is sent again.
                         EnableWindow(Item(IDC_SET_PASSWORD), false);
                         Alt('s');
                     },
                     [&] {
                         EXPECT_EQ(CountOf(IDC_SET_PASSWORD, BN_CLICKED), 1) << "a disabled button has no mnemonic";
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(KeyboardTest, PlainLetterInAnEditFieldIsText) {
    // The same key that toggles the check box in the test above goes into the edit field here,
    // because IDC_ZIK_COUNT has the initial focus.
    Run(IDD_CONFIGURE, {[] { Press('P', 'p'); },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "p");
                         EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 0u);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(KeyboardTest, LabelMnemonicFocusesTheFieldAfterIt) {
    // The field needs text beforehand to show that the mnemonic selects its contents: "x" replaces
    // "abc", whereas a bare caret would leave all four letters.
    onInit = [](HWND d) { SetDlgItemText(d, IDC_NEW_FIELD, "abc"); };
    Run(IDD_CHANGE_PASSWORD, {[&] {
                              EXPECT_TRUE(HasFocus(IDC_OLD_FIELD));
                              Alt('n');
                          },
                          [&] {
                              EXPECT_TRUE(HasFocus(IDC_NEW_FIELD));
                              headless::QueueText("x");  // replaces the selected text
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_NEW_FIELD), "x");
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(KeyboardTest, SpaceClicksTheFocusedButton) {
    Run(IDD_CONFIGURE, {[&] {
                         // A nonzero last argument makes the message take a control handle in
                         // place of a direction, so the focus goes straight to that button.
                         SendMessage(dialog, WM_NEXTDLGCTL, Item(IDC_SET_PASSWORD).Word(), 1);
                         Press(VK_SPACE, ' ');
                     },
                     [&] {
                         EXPECT_EQ(CountOf(IDC_SET_PASSWORD, BN_CLICKED), 1);
                         SendMessage(dialog, WM_NEXTDLGCTL, Item(IDC_PROTECTED).Word(), 1);
                         Press(VK_SPACE, ' ');
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 1u);
                         EXPECT_EQ(CountOf(IDC_PROTECTED, BN_CLICKED), 1);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(KeyboardTest, ClickIsAPressAndAReleaseInside) {
    Run(IDD_CONFIGURE, {[&] { Click(IDC_SET_PASSWORD); },
                     [&] {
                         EXPECT_EQ(CountOf(IDC_SET_PASSWORD, BN_CLICKED), 1);
                         EXPECT_TRUE(HasFocus(IDC_SET_PASSWORD));
                         RECT r;
                         GetWindowRect(Item(IDC_SET_PASSWORD), &r);
                         // Pressed two pixels inside the button, then moved and released 30 pixels
                         // beyond its top left corner. The press alone must not count as a click.
                         headless::QueueButton(1, true, r.left + 2, r.top + 2);
                         headless::QueueMotion(r.left - 30, r.top - 30);
                         headless::QueueButton(1, false, r.left - 30, r.top - 30);
                     },
                     [&] {
                         EXPECT_EQ(CountOf(IDC_SET_PASSWORD, BN_CLICKED), 1) << "released outside";
                         Click(IDC_PROTECTED);
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 1u);
                         Click(IDOK);
                     }});
    // Just the last command is compared, since the earlier clicks in this test were recorded as
    // well.
    EXPECT_EQ(CommandIds().back(), IDOK);
}

TEST_F(KeyboardTest, NextDlgCtlMovesForwardAndBack) {
    Run(IDD_CONFIGURE, {[&] {
        // With a zero last argument, 0 moves to the next tab stop and 1 to the previous one.
        // SendMessage returns after the move is done, so each check can follow in the same step.
        SendMessage(dialog, WM_NEXTDLGCTL, 0, 0);
        EXPECT_TRUE(HasFocus(IDOK));
        SendMessage(dialog, WM_NEXTDLGCTL, 1, 0);
        EXPECT_TRUE(HasFocus(IDC_ZIK_COUNT));
        SendMessage(dialog, WM_NEXTDLGCTL, Item(IDC_PROTECTED).Word(), 1);
        EXPECT_TRUE(HasFocus(IDC_PROTECTED));
        EndDialog(dialog, 0);
    }});
}

// From the check box, Down wraps to OK, and Up from OK wraps back to the check box. IDC_ZIK_COUNT
// lies outside the group and is not visited.
TEST_F(KeyboardTest, ArrowsMoveWithinTheGroupAndWrap) {
    // OK starts the group OK, Cancel, the group box, Set Password, the check
    // box; the group box cannot take the focus.
    Run(IDD_CONFIGURE, {[] { Press(VK_TAB); },
                     [] { Press(VK_DOWN); },
                     [&] { EXPECT_TRUE(HasFocus(IDCANCEL)); Press(VK_DOWN); },
                     [&] { EXPECT_TRUE(HasFocus(IDC_SET_PASSWORD)); Press(VK_RIGHT); },
                     [&] { EXPECT_TRUE(HasFocus(IDC_PROTECTED)); Press(VK_DOWN); },
                     [&] { EXPECT_TRUE(HasFocus(IDOK)); Press(VK_UP); },
                     [&] {
                         EXPECT_TRUE(HasFocus(IDC_PROTECTED));
                         EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 0u) << "moving is not clicking";
                         EndDialog(dialog, 0);
                     }});
}
