// The edit field: change reports, selection on focus by Tab, the length limit,
// the visible-width limit without scrolling, password masking, and no trace of
// deleted password characters.
#include "dialog_fixture.h"
#include "resources/resource_ids.h"

namespace {

// Everything the field's window record holds of its text, unused room too.
std::string Kept(HWND field) { return headless::WindowTextStorage(field); }

// True when kept is text followed by nothing but zero bytes.
bool HoldsOnly(const std::string& kept, const std::string& text) {
    // The second condition looks past the end of the string: with text ab, a record of a, b, zero,
    // c fails because c is still there. With an empty text the whole record must be zero.
    return kept.compare(0, text.size(), text) == 0 &&
           kept.find_first_not_of('\0', text.size()) == std::string::npos;
}

}  // namespace

using EditTest = DialogTest;

TEST_F(EditTest, EveryChangeOfTextIsReported) {
    Run(IDD_CONFIGURE, {[&] {
                         // Drops what was logged while the dialog opened, so the counts below run
                         // from zero: 1 for the set text, 3 after two typed characters, 4 after
                         // Backspace and 5 after Delete.
                         commands.clear();
                         SetDlgItemText(dialog, IDC_ZIK_COUNT, "");
                         EXPECT_EQ(CountOf(IDC_ZIK_COUNT, EN_CHANGE), 1) << "the program's own change";
                         // Queued input is delivered only when this step has returned to the modal
                         // loop, so its effect is checked in the next step. SetDlgItemText above
                         // acts at once and can be checked here.
                         headless::QueueText("12");
                     },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "12");
                         EXPECT_EQ(CountOf(IDC_ZIK_COUNT, EN_CHANGE), 3) << "one per typed character";
                         Press(VK_BACK);
                     },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "1");
                         EXPECT_EQ(CountOf(IDC_ZIK_COUNT, EN_CHANGE), 4);
                         // With the caret before the 1, Backspace has nothing to delete and must
                         // not report a change; only Delete does, which takes the count from 4 to
                         // 5.
                         Press(VK_HOME);
                         Press(VK_BACK);  // nothing before the caret
                         Press(VK_DELETE);
                     },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "");
                         EXPECT_EQ(CountOf(IDC_ZIK_COUNT, EN_CHANGE), 5);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(EditTest, ControlCharactersAreRefused) {
    // Both control characters are dropped and the final Backspace takes the c, which leaves ab; if
    // it acted both as a key and as a character, only a would be left. The literals are split
    // because b and c are hex digits and would otherwise be read as part of the escape before
    // them.
    Run(IDD_CHANGE_PASSWORD, {[] { headless::QueueText("a\x01" "b\x7f" "c\b"); },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "ab") << "Backspace deletes once";
                              EndDialog(dialog, 0);
                          }});
}

// Keys that the host knows by no code of its own (0xFF: another script's
// letter, AltGr, a media key) and that bring no Windows-1252 character are
// key messages and nothing more.
TEST_F(EditTest, KeysWithoutACodeOrCharacterTypeNothing) {
    constexpr int kUnnamedKey = 0xFF;
    Run(IDD_CHANGE_PASSWORD, {[] {
                              headless::QueueText("a");
                              // Pressed between two letters, so that anything it typed would show
                              // up between a and b.
                              headless::QueueKeyPress(kUnnamedKey);
                              headless::QueueText("b");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "ab");
                              EXPECT_TRUE(IsWindow(dialog));
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, FocusByTabSelectsTheWholeText) {
    // The text has to be there before the first focus arrives, or there would be nothing to select
    // and the typed 5 would prove nothing.
    onInit = [](HWND d) { SetDlgItemText(d, IDC_ZIK_COUNT, "8"); };
    Run(IDD_CONFIGURE, {[] { headless::QueueText("5"); },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "5") << "the first tab stop's text was selected";
                         // Tab leaves the field and Shift+Tab comes back to it, which selects the
                         // 5 again. The 6 then replaces it; without the selection the field would
                         // hold both digits.
                         Press(VK_TAB);
                         ShiftTab();
                         headless::QueueText("6");
                     },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "6");
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(EditTest, CaretMovesAndShiftSelects) {
    Run(IDD_CHANGE_PASSWORD, {[] { headless::QueueText("abcd"); },
                          [&] {
                              // Typing left the caret after the d; two steps to the left put it
                              // between b and c.
                              Press(VK_LEFT);
                              Press(VK_LEFT);
                              headless::QueueText("X");  // ab|cd
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "abXcd");
                              // The caret stands just after the X, so Shift+End selects cd, and
                              // Delete removes both characters at once.
                              headless::QueueKey(VK_END, true, 0, false, true);
                              headless::QueueKey(VK_END, false, 0, false, true);
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "abX");
                              // The low word is the start and the high word the end, which is not
                              // included: 1 to 2 selects the b alone, and the typed dash replaces
                              // it.
                              SendDlgItemMessage(dialog, IDC_OLD_FIELD, EM_SETSEL, 0, MAKELPARAM(1, 2));
                              headless::QueueText("-");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "a-X");
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, LimitTextStopsTypingAndZeroRestoresTheDefault) {
    Run(IDD_CHANGE_PASSWORD, {[&] {
                              SendDlgItemMessage(dialog, IDC_OLD_FIELD, EM_LIMITTEXT, 3, 0);
                              headless::QueueText("abcde");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "abc");
                              // Zero means the default limit, not a limit of no characters. The
                              // text already has the three characters allowed before, so d and e
                              // can be added only if the old limit is gone.
                              SendDlgItemMessage(dialog, IDC_OLD_FIELD, EM_LIMITTEXT, 0, 0);
                              headless::QueueText("de");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "abcde");
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, WithoutAutoScrollTypingStopsAtTheVisibleWidth) {
    Run(IDD_CONFIGURE, {[] { headless::QueueText("123456"); },
                     [&] {
                         std::string shown = Text(IDC_ZIK_COUNT);
                         EXPECT_FALSE(shown.empty());
                         // How many digits fit depends on the font, so the test asks only that
                         // some do, that not all six do, and that those kept are the first ones
                         // typed.
                         EXPECT_LT(shown.size(), 6u) << "a 17-unit field holds only a few digits";
                         EXPECT_EQ(std::string("123456").substr(0, shown.size()), shown);
                         SetDlgItemText(dialog, IDC_ZIK_COUNT, "123456");
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "123456") << "the program may set any text";
                         HWND field = Item(IDC_ZIK_COUNT);
                         // The style changes while the field is open, so the last check holds only
                         // if the field goes by its current style when it takes a character, not
                         // by the one it was created with.
                         SetWindowLong(field, GWL_STYLE, GetWindowLong(field, GWL_STYLE) | static_cast<LONG>(ES_AUTOHSCROLL));
                         // Empties the field first, so that the six digits read back later are the
                         // typed ones and not those set above.
                         SetDlgItemText(dialog, IDC_ZIK_COUNT, "");
                         headless::QueueText("123456");
                     },
                     [&] {
                         EXPECT_EQ(Text(IDC_ZIK_COUNT), "123456") << "a scrolling field takes it all";
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(EditTest, PasswordFieldPaintsOneStarPerCharacter) {
    // The headless backend paints each character as a block and leaves a
    // blank cell blank, so a masked blank shows as a block.
    auto middleCell = [&](int id) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = headless::WindowPixels(dialog, &width, &height);
        RECT field, outer;
        GetWindowRect(Item(id), &field);
        GetWindowRect(dialog, &outer);
        RECT client;
        GetClientRect(Item(id), &client);
        TEXTMETRIC metrics;
        HDC dc = GetDC(Item(id));
        // A new device context starts with the system font; the field's own font must be selected,
        // or the cell measured below would not match what was painted.
        SelectObject(dc, HFONT::FromWord(static_cast<WORD>(SendMessage(Item(id), WM_GETFONT, 0, 0))));
        GetTextMetrics(dc, &metrics);
        int cell = LOWORD(GetTextExtent(dc, "*", 1));
        ReleaseDC(Item(id), dc);
        // Both rectangles are in screen coordinates, so their difference is the field's place
        // within the dialog's picture. One and a half cells further is the middle of the second
        // character, which is the blank in "a b"; with cells 8 wide that is 8 + 4 = 12.
        int x = field.left - outer.left + 4 + cell + cell / 2;
        // The text is taken to be centred in the field's height, and half a character height more
        // reaches the middle of the cell: a field 20 high with text 16 high gives 2 + 8 = 10.
        int y = field.top - outer.top + (client.bottom - metrics.tmHeight) / 2 + metrics.tmHeight / 2;
        // The pixels are stored row after row, width to a row.
        return pixels[static_cast<std::size_t>(y * width + x)];
    };
    Run(IDD_CHANGE_PASSWORD, {[] { headless::QueueText("a b"); },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "a b") << "the field keeps the real text";
                              EXPECT_EQ(middleCell(IDC_OLD_FIELD), 0x000000u) << "the blank shows as '*'";
                              HWND field = Item(IDC_OLD_FIELD);
                              SetWindowLong(field, GWL_STYLE, GetWindowLong(field, GWL_STYLE) & ~static_cast<LONG>(ES_PASSWORD));
                              // Changing the style repaints nothing by itself; without this the
                              // next step would still find the masked picture.
                              InvalidateRect(field, nullptr, true);
                          },
                          [&] {
                              EXPECT_EQ(middleCell(IDC_OLD_FIELD), 0xFFFFFFu) << "unmasked, the blank stays blank";
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, DeletedPasswordCharactersDoNotStayInTheField) {
    Run(IDD_CHANGE_PASSWORD, {[] { headless::QueueText("Zq7#kPw9"); },
                          [&] {
                              // The two Backspaces take the 9 and the w, and Delete at the start
                              // takes the Z. That covers both ways to lose characters: cutting the
                              // end, and moving the rest to the left, which would leave a second P
                              // behind if the freed byte were not cleared.
                              Press(VK_BACK);
                              Press(VK_BACK);
                              Press(VK_HOME);
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "q7#kP");
                              // Reading the text stops at its closing zero and would miss
                              // leftovers behind it, so the whole record is checked.
                              EXPECT_TRUE(HoldsOnly(Kept(Item(IDC_OLD_FIELD)), "q7#kP"))
                                  << ::testing::PrintToString(Kept(Item(IDC_OLD_FIELD)));
                              // The end lies far beyond the six characters left, so the selection
                              // covers them all and one Delete empties the field.
                              SendDlgItemMessage(dialog, IDC_OLD_FIELD, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFE));
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "");
                              EXPECT_TRUE(HoldsOnly(Kept(Item(IDC_OLD_FIELD)), ""))
                                  << ::testing::PrintToString(Kept(Item(IDC_OLD_FIELD)));
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, ClickPlacesTheCaretAndTakesTheFocus) {
    onInit = [](HWND d) { SetDlgItemText(d, IDC_NEW_FIELD, "abcd"); };
    Run(IDD_CHANGE_PASSWORD, {[&] {
                              EXPECT_TRUE(HasFocus(IDC_OLD_FIELD));
                              RECT r;
                              GetWindowRect(Item(IDC_NEW_FIELD), &r);
                              // One pixel inside the left edge is before the first character. The
                              // X must then be inserted in front of abcd; if a click selected the
                              // whole text as Tab does, the X would replace it.
                              headless::QueueClick(r.left + 1, (r.top + r.bottom) / 2);  // before 'a'
                          },
                          [&] {
                              EXPECT_TRUE(HasFocus(IDC_NEW_FIELD));
                              headless::QueueText("X");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_NEW_FIELD), "Xabcd");
                              EndDialog(dialog, 0);
                          }});
}

// A character that the field cannot take beeps once and changes nothing:
// one past the limit, one past the visible width of a field that does not
// scroll, and one that Windows-1252 has not.
TEST_F(EditTest, WhatAFieldCannotHoldIsRefusedWithABeep) {
    struct Case {
        const char* what;
        int limit;            // 0: the default
        std::string typed;    // UTF-8: what the field holds of it is kept
        std::string refused;  // UTF-8, one character, typed twice after
    };
    // In the first case abc is kept from abcde with two beeps, each f beeps once more, and the
    // final Backspace leaves ab. In the last two cases the typed character fits and only the
    // refused ones beep.
    const std::vector<Case> cases = {
        {"past the limit", 3, "abcde", "f"},
        {"past the visible width", 0, std::string(60, 'W'), "W"},
        {"Cyrillic", 0, "1", "\u0430"},
        {"beyond the BMP", 0, "x", "\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept outside the steps because each step is a separate function that runs later; they
        // hand the text and the count on through these two.
        std::string kept;
        int beeps = 0;
        Run(IDD_CHANGE_PASSWORD, {[&] {
                                      if (c.limit) SendDlgItemMessage(dialog, IDC_OLD_FIELD, EM_LIMITTEXT, c.limit, 0);
                                      // The count runs on through all four dialogs of this test,
                                      // so only differences from a reading taken just before the
                                      // input are compared.
                                      beeps = headless::Beeps();
                                      headless::QueueCharacters(c.typed);
                                  },
                                  [&] {
                                      kept = Text(IDC_OLD_FIELD);
                                      // The typed texts are plain ASCII, one byte to a character,
                                      // so the difference in size is the number of characters
                                      // refused.
                                      EXPECT_EQ(headless::Beeps() - beeps, static_cast<int>(c.typed.size() - kept.size()))
                                          << "one beep for each character refused";
                                      EXPECT_EQ(c.typed.substr(0, kept.size()), kept);
                                      beeps = headless::Beeps();
                                      // Two beeps are expected for the pair in each case, although
                                      // the Cyrillic letter takes two bytes in UTF-8 and the emoji
                                      // four: a character is refused as a whole, not byte by byte.
                                      headless::QueueCharacters(c.refused + c.refused);
                                      // Removes the last kept character only if the refused ones
                                      // did not move the caret.
                                      headless::QueueText("\b");  // the caret stayed at the end
                                  },
                                  [&] {
                                      EXPECT_EQ(headless::Beeps() - beeps, 2);
                                      EXPECT_EQ(Text(IDC_OLD_FIELD), kept.substr(0, kept.size() - 1));
                                      EndDialog(dialog, 0);
                                  }});
    }
}

TEST_F(EditTest, ControlCharactersAndEditingKeysDoNotBeep) {
    Run(IDD_CHANGE_PASSWORD, {[] { headless::QueueText("a\x01" "b\x7f" "c\b"); },
                          [&] {
                              // Home then Backspace, and End then Delete, each ask to delete where
                              // there is nothing; that is neither a change nor a reason to beep.
                              Press(VK_HOME);
                              Press(VK_BACK);
                              Press(VK_END);
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "ab");
                              EXPECT_EQ(headless::Beeps(), 0);
                              EndDialog(dialog, 0);
                          }});
}

// A password field switched to UTF-8 holds every character, shows one '*'
// for each, edits whole characters, and counts its limit in bytes.
TEST_F(EditTest, AUtf8PasswordFieldHoldsAnyCharacter) {
    Run(IDD_CHANGE_PASSWORD, {[&] {
                              EXPECT_EQ(SendDlgItemMessage(dialog, IDC_PASSWORD_HELP, EM_HOSTSETUTF8, 1, 0), 0)
                                  << "only a password field";
                              HWND field = Item(IDC_OLD_FIELD);
                              // The switch has to come before the characters: the first and the
                              // third are not in Windows-1252, and the field would refuse them
                              // with a beep.
                              EXPECT_EQ(SendMessage(field, EM_HOSTSETUTF8, 1, 0), 1);
                              SetFocus(field);
                              // é is Windows-1252 and comes as WM_CHAR; the rest as WM_UNICHAR
                              headless::QueueCharacters("\u0436\u00e9\U0001F600z");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "\u0436\u00e9\U0001F600z");
                              EXPECT_EQ(headless::Beeps(), 0);
                              // One step to the left passes the z, so Backspace meets the emoji,
                              // and the next character goes in between é and z.
                              Press(VK_LEFT);
                              Press(VK_BACK);  // the emoji, all four bytes of it
                              headless::QueueCharacters("\u4e2d");
                          },
                          [&] {
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "\u0436\u00e9\u4e2dz");
                              // The field now holds 2 + 2 + 3 + 1 = 8 bytes, so a limit of 9
                              // leaves room for one more. Counted in characters it would be 4 of
                              // 9, and both of the next two would fit.
                              SendDlgItemMessage(dialog, IDC_OLD_FIELD, EM_LIMITTEXT, 9, 0);
                              headless::QueueCharacters("\u0436");  // 2 bytes: 8 + 2 > 9
                              headless::QueueCharacters("a");       // 1 byte: fits
                          },
                          [&] {
                              // The caret was still in front of the z, so the a lands there.
                              // Nothing of the refused letter is left, not even the one byte that
                              // would have fitted.
                              EXPECT_EQ(Text(IDC_OLD_FIELD), "\u0436\u00e9\u4e2da" "z");
                              EXPECT_EQ(headless::Beeps(), 1);
                              EndDialog(dialog, 0);
                          }});
}
