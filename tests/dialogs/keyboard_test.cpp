// The dialog's keyboard: tab order, default button, Enter and Esc, mnemonics,
// Space and the mouse on buttons.
#include "dialog_fixture.h"

namespace {

constexpr int kZikField = 102;     // template 2003's controls
constexpr int kSetPassword = 109;
constexpr int kProtected = 108;
constexpr int kOldField = 104;     // template 2000's controls
constexpr int kNewField = 105;

// The low four bits of a button's style hold its type, so the mask removes flags such as
// WS_VISIBLE before the comparison.
DWORD ButtonType(HWND button) { return static_cast<DWORD>(GetWindowLong(button, GWL_STYLE)) & 0x0F; }

}  // namespace

using KeyboardTest = DialogTest;

TEST_F(KeyboardTest, TabAndShiftTabFollowTemplateOrderAndWrap) {
    // Each key, then the control that should have the focus.
    struct Move {
        bool back;
        int focus;
    };
    // Five moves forward go through the four other tab stops and wrap to the starting field. Three
    // moves back then wrap the other way and end on Cancel.
    const Move moves[] = {{false, IDOK},        {false, IDCANCEL}, {false, kSetPassword},
                          {false, kProtected},  {false, kZikField}, {true, kProtected},
                          {true, kSetPassword}, {true, IDCANCEL}};
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        EXPECT_TRUE(HasFocus(kZikField)) << "WM_INITDIALOG's true puts the focus on the first tab stop";
        // A key takes effect only after its step has returned. This step therefore only presses
        // the key of the first move, and the step after it checks where the focus went.
        if (moves[0].back) ShiftTab(); else Press(VK_TAB);
    });
    for (std::size_t i = 0; i < std::size(moves); ++i)
        steps.push_back([&, i] {
            // The index is captured by value because the steps run after the loop has ended. Step
            // i checks the result of move i and then presses the key for move i + 1.
            EXPECT_TRUE(HasFocus(moves[i].focus)) << "after move " << i;
            if (i + 1 < std::size(moves)) {
                if (moves[i + 1].back) ShiftTab(); else Press(VK_TAB);
            } else {
                // The value 5 is the id of no button used here, so getting it back from Run shows
                // that the script reached its last move and ended the dialog itself.
                EndDialog(dialog, 5);
            }
        });
    EXPECT_EQ(Run(kConfigure, steps), 5);
}

TEST_F(KeyboardTest, TabSkipsDisabledAndHiddenControls) {
    onInit = [](HWND d) {
        // From OK the next two tab stops are Cancel, hidden here, and Set Password, disabled here.
        // One Tab must pass over both and land on the check box.
        EnableWindow(GetDlgItem(d, kSetPassword), false);
        ShowWindow(GetDlgItem(d, IDCANCEL), SW_HIDE);
    };
    Run(kConfigure, {[] { Press(VK_TAB); },
                     [&] { EXPECT_TRUE(HasFocus(IDOK)); Press(VK_TAB); },
                     [&] { EXPECT_TRUE(HasFocus(kProtected)); Press(VK_TAB); },
                     [&] { EXPECT_TRUE(HasFocus(kZikField)); EndDialog(dialog, 0); }});
}

TEST_F(KeyboardTest, DmSetDefIdRestylesButtonsAndEnterFollowsIt) {
    int result = Run(kChangePassword, {[&] {
        EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), IDOK);
        // Changing the default id must also swap the two button styles, since the heavy border
        // tells the user what Enter does. The focus is in an edit field, so Enter goes to the
        // default button.
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), IDCANCEL);
        EXPECT_EQ(ButtonType(Item(IDCANCEL)), BS_DEFPUSHBUTTON);
        EXPECT_EQ(ButtonType(Item(IDOK)), BS_PUSHBUTTON);
        Press(VK_RETURN);
    }});
    // RecorderProc ends the dialog with the id of the command, so the result shows which button
    // Enter reached.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(KeyboardTest, EnterWithTheDefaultButtonDisabledGivesNoCommand) {
    Run(kChangePassword, {[&] {
                              // OK stays the default button while disabled, so Enter must neither
                              // click it nor fall back to another button.
                              EnableWindow(Item(IDOK), false);
                              Press(VK_RETURN);
                          },
                          [&] {
                              EXPECT_TRUE(commands.empty());
                              Press(VK_ESCAPE);
                          }});
    // The whole list is compared, so a command sent by Enter before the Escape would show up here.
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(KeyboardTest, EnterWithoutDefaultIdGivesIdOk) {
    int result = Run(kChangePassword, {[&] {
        // An id of zero leaves the dialog without a default button; Enter must then still send
        // IDOK, with the code of an ordinary click.
        SendMessage(dialog, DM_SETDEFID, 0, 0);
        Press(VK_RETURN);
    }});
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
}

TEST_F(KeyboardTest, EscapeIsCancel) {
    // No step ends the dialog: Esc arrives as an IDCANCEL command, and RecorderProc ends the
    // dialog on that.
    EXPECT_EQ(Run(kConfigure, {[] { Press(VK_ESCAPE); }}), IDCANCEL);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(KeyboardTest, FocusOnAPushButtonMakesItTheDefault) {
    int result = Run(kConfigure, {[] { Press(VK_TAB); },
                                  [] { Press(VK_TAB); },
                                  [&] {
                                      EXPECT_TRUE(HasFocus(IDCANCEL));
                                      // A push button that has the focus takes over the default
                                      // style, and the button that had it before must lose it, so
                                      // that only one of the two shows it.
                                      EXPECT_EQ(ButtonType(Item(IDCANCEL)), BS_DEFPUSHBUTTON);
                                      EXPECT_EQ(ButtonType(Item(IDOK)), BS_PUSHBUTTON);
                                      // Both keys are queued in one step and handled in order,
                                      // from Cancel over OK back to the edit field.
                                      ShiftTab();
                                      ShiftTab();
                                  },
                                  [&] {
                                      EXPECT_TRUE(HasFocus(kZikField));
                                      // Once the focus is on a control that is no push button, the
                                      // default style goes back to OK, the dialog's own default.
                                      EXPECT_EQ(ButtonType(Item(IDOK)), BS_DEFPUSHBUTTON);
                                      EXPECT_EQ(ButtonType(Item(IDCANCEL)), BS_PUSHBUTTON);
                                      Press(VK_TAB);
                                      Press(VK_TAB);
                                      // Enter follows the two Tabs in the queue, so it meets
                                      // Cancel with the focus on it and must click that and not
                                      // OK.
                                      Press(VK_RETURN);
                                  }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(KeyboardTest, AltLetterClicksButtonsAndTogglesTheCheckBox) {
    Run(kConfigure, {[] { Alt('s'); },
                     [&] {
                         EXPECT_EQ(CountOf(kSetPassword, BN_CLICKED), 1);
                         EXPECT_TRUE(HasFocus(kZikField)) << "a push button's mnemonic leaves the focus";
                         // A check box differs from a push button here: its mnemonic toggles it
                         // and also moves the focus to it.
                         Alt('p');
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, kProtected), 1u);
                         EXPECT_EQ(CountOf(kProtected, BN_CLICKED), 1);
                         EXPECT_TRUE(HasFocus(kProtected));
                         // The check box has the focus and takes no text, so the letter works as a
                         // mnemonic without Alt and switches the mark off again.
                         Press('P', 'p');  // a plain letter outside an edit field
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, kProtected), 0u);
                         EnableWindow(Item(kSetPassword), false);
                         Alt('s');
                     },
                     [&] {
                         EXPECT_EQ(CountOf(kSetPassword, BN_CLICKED), 1) << "a disabled button has no mnemonic";
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(KeyboardTest, PlainLetterInAnEditFieldIsText) {
    // The same key as the check box's mnemonic, but the edit field has the focus and wants
    // characters, so the letter becomes text and the box stays unchecked.
    Run(kConfigure, {[] { Press('P', 'p'); },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "p");
                         EXPECT_EQ(IsDlgButtonChecked(dialog, kProtected), 0u);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(KeyboardTest, LabelMnemonicFocusesTheFieldAfterIt) {
    onInit = [](HWND d) { SetDlgItemText(d, kNewField, "abc"); };
    Run(kChangePassword, {[&] {
                              EXPECT_TRUE(HasFocus(kOldField));
                              // The letter belongs to a label, which cannot take the focus itself,
                              // so the focus passes to the next control that can. The field's text
                              // is selected on the way, as with Tab.
                              Alt('n');
                          },
                          [&] {
                              EXPECT_TRUE(HasFocus(kNewField));
                              headless::QueueText("x");  // replaces the selected text
                          },
                          [&] {
                              EXPECT_EQ(Text(kNewField), "x");
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(KeyboardTest, SpaceClicksTheFocusedButton) {
    Run(kConfigure, {[&] {
                         // A nonzero lParam means that wParam is the handle of the control to
                         // focus. This reaches the button without any Tab or click that might send
                         // commands of its own.
                         SendMessage(dialog, WM_NEXTDLGCTL, Item(kSetPassword).Word(), 1);
                         Press(VK_SPACE, ' ');
                     },
                     [&] {
                         EXPECT_EQ(CountOf(kSetPassword, BN_CLICKED), 1);
                         SendMessage(dialog, WM_NEXTDLGCTL, Item(kProtected).Word(), 1);
                         Press(VK_SPACE, ' ');
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, kProtected), 1u);
                         EXPECT_EQ(CountOf(kProtected, BN_CLICKED), 1);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(KeyboardTest, ClickIsAPressAndAReleaseInside) {
    // Unlike a mnemonic, a mouse click leaves the focus on the push button.
    Run(kConfigure, {[&] { Click(kSetPassword); },
                     [&] {
                         EXPECT_EQ(CountOf(kSetPassword, BN_CLICKED), 1);
                         EXPECT_TRUE(HasFocus(kSetPassword));
                         RECT r;
                         GetWindowRect(Item(kSetPassword), &r);
                         // The press is two pixels inside the button, and the pointer is then
                         // moved 30 pixels up and left of its corner before the release. Such a
                         // press must count as given up and send no BN_CLICKED.
                         headless::QueueButton(1, true, r.left + 2, r.top + 2);
                         headless::QueueMotion(r.left - 30, r.top - 30);
                         headless::QueueButton(1, false, r.left - 30, r.top - 30);
                     },
                     [&] {
                         EXPECT_EQ(CountOf(kSetPassword, BN_CLICKED), 1) << "released outside";
                         Click(kProtected);
                     },
                     [&] {
                         EXPECT_EQ(IsDlgButtonChecked(dialog, kProtected), 1u);
                         // The click on OK ends the dialog through RecorderProc, so no step calls
                         // EndDialog.
                         Click(IDOK);
                     }});
    EXPECT_EQ(CommandIds().back(), IDOK);
}

TEST_F(KeyboardTest, NextDlgCtlMovesForwardAndBack) {
    Run(kConfigure, {[&] {
        // With lParam zero, wParam gives the direction: zero moves to the next tab stop, nonzero
        // to the previous one. The focus goes to OK and back, then by handle to the check box.
        SendMessage(dialog, WM_NEXTDLGCTL, 0, 0);
        EXPECT_TRUE(HasFocus(IDOK));
        SendMessage(dialog, WM_NEXTDLGCTL, 1, 0);
        EXPECT_TRUE(HasFocus(kZikField));
        SendMessage(dialog, WM_NEXTDLGCTL, Item(kProtected).Word(), 1);
        EXPECT_TRUE(HasFocus(kProtected));
        EndDialog(dialog, 0);
    }});
}

// The first Tab leaves the edit field, which is outside the group, for OK. Down and Right go
// forward, past the group box and from the check box round to OK; Up from OK wraps back to the
// check box.
TEST_F(KeyboardTest, ArrowsMoveWithinTheGroupAndWrap) {
    // OK starts the group OK, Cancel, the group box, Set Password, the check
    // box; the group box cannot take the focus.
    Run(kConfigure, {[] { Press(VK_TAB); },
                     [] { Press(VK_DOWN); },
                     [&] { EXPECT_TRUE(HasFocus(IDCANCEL)); Press(VK_DOWN); },
                     [&] { EXPECT_TRUE(HasFocus(kSetPassword)); Press(VK_RIGHT); },
                     [&] { EXPECT_TRUE(HasFocus(kProtected)); Press(VK_DOWN); },
                     [&] { EXPECT_TRUE(HasFocus(IDOK)); Press(VK_UP); },
                     [&] {
                         EXPECT_TRUE(HasFocus(kProtected));
                         EXPECT_EQ(IsDlgButtonChecked(dialog, kProtected), 0u) << "moving is not clicking";
                         EndDialog(dialog, 0);
                     }});
}
