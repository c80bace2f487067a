// The edit field: change reports, selection on focus by Tab, the length limit,
// the visible-width limit without scrolling, password masking, and no trace of
// deleted password characters.
#include "dialog_fixture.h"
#include "platform/core/user/window_store.h"

namespace {

constexpr int kZikField = 102;  // template 2003: 17 dialog units wide
constexpr int kOldField = 104;  // template 2000: password fields, 80 units wide
constexpr int kNewField = 105;

// Everything the field's window record holds of its text, unused room too.
std::string Kept(HWND field) {
    // The string is built from the buffer's full length, so zero bytes are kept as content and
    // whatever lies behind the text stays visible to the check.
    std::span<const char> buffer = platform::LookupWindow(field)->text.Buffer();
    return std::string(buffer.begin(), buffer.end());
}

// True when kept is text followed by nothing but zero bytes.
bool HoldsOnly(const std::string& kept, const std::string& text) {
    // The search starts right behind the text: for "q7#kP" the first byte that must be zero is at
    // index 5. With an empty text the whole buffer must be zero.
    return kept.compare(0, text.size(), text) == 0 &&
           kept.find_first_not_of('\0', text.size()) == std::string::npos;
}

}  // namespace

using EditTest = DialogTest;

TEST_F(EditTest, EveryChangeOfTextIsReported) {
    Run(kConfigure, {[&] {
                         // Drops what was recorded while the dialog was being set up, so the
                         // counts below start at zero.
                         commands.clear();
                         SetDlgItemText(dialog, kZikField, "");
                         EXPECT_EQ(CountOf(kZikField, EN_CHANGE), 1) << "the program's own change";
                         // Queued input is handled only after this step returns, so its effect is
                         // checked in the next step. The other tests are cut into steps for the
                         // same reason.
                         headless::QueueText("12");
                     },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "12");
                         // One report from SetDlgItemText and two from the typed digits.
                         EXPECT_EQ(CountOf(kZikField, EN_CHANGE), 3) << "one per typed character";
                         Press(VK_BACK);
                     },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "1");
                         EXPECT_EQ(CountOf(kZikField, EN_CHANGE), 4);
                         Press(VK_HOME);
                         // At the start of the text Backspace changes nothing and so must report
                         // nothing. Only the Delete after it removes the "1", which takes the
                         // count from 4 to 5.
                         Press(VK_BACK);  // nothing before the caret
                         Press(VK_DELETE);
                     },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "");
                         EXPECT_EQ(CountOf(kZikField, EN_CHANGE), 5);
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(EditTest, ControlCharactersAreRefused) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
    // would be one character, not two. The control codes 0x01 and 0x7F must add nothing, and "\b"
    // removes the "c", which leaves "ab".
    Run(kChangePassword, {[] { headless::QueueText("a\x01" "b\x7f" "c\b"); },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "ab") << "Backspace deletes once";
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, FocusByTabSelectsTheWholeText) {
    // The text is set inside WM_INITDIALOG, before the dialog manager gives the first tab stop the
    // focus and selects its content. The typed "5" therefore replaces the "8" instead of joining
    // it.
    onInit = [](HWND d) { SetDlgItemText(d, kZikField, "8"); };
    Run(kConfigure, {[] { headless::QueueText("5"); },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "5") << "the first tab stop's text was selected";
                         // Tab and Shift+Tab leave the field and come back, which selects the text
                         // again, so the "6" replaces the "5".
                         Press(VK_TAB);
                         ShiftTab();
                         headless::QueueText("6");
                     },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "6");
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(EditTest, CaretMovesAndShiftSelects) {
    Run(kChangePassword, {[] { headless::QueueText("abcd"); },
                          [&] {
                              // The caret stands behind "abcd" at position 4; two steps left put
                              // it at 2, and the "X" goes in there.
                              Press(VK_LEFT);
                              Press(VK_LEFT);
                              headless::QueueText("X");  // ab|cd
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "abXcd");
                              // Shift+End extends the selection from the caret, now at 3 behind
                              // the "X", to the end. Delete then removes "cd" as one selection.
                              headless::QueueKey(VK_END, true, 0, false, true);
                              headless::QueueKey(VK_END, false, 0, false, true);
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "abX");
                              // The selection travels in lParam, start in the low word and end in
                              // the high word. From 1 to 2 it covers just the "b" of "abX", which
                              // the typed "-" replaces.
                              SendDlgItemMessage(dialog, kOldField, EM_SETSEL, 0, MAKELPARAM(1, 2));
                              headless::QueueText("-");
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "a-X");
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, LimitTextStopsTypingAndZeroRestoresTheDefault) {
    Run(kChangePassword, {[&] {
                              // With a limit of 3 the first three characters go in and "d" and "e"
                              // are dropped.
                              SendDlgItemMessage(dialog, kOldField, EM_LIMITTEXT, 3, 0);
                              headless::QueueText("abcde");
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "abc");
                              // Zero does not mean that no text is allowed: typing works again and
                              // goes on behind the "abc" already there.
                              SendDlgItemMessage(dialog, kOldField, EM_LIMITTEXT, 0, 0);
                              headless::QueueText("de");
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "abcde");
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, WithoutAutoScrollTypingStopsAtTheVisibleWidth) {
    Run(kConfigure, {[] { headless::QueueText("123456"); },
                     [&] {
                         std::string shown = Text(kZikField);
                         // The exact number of digits depends on the font, so the test only asks
                         // for at least one and fewer than six. The prefix check shows that the
                         // late digits were refused and the early ones not pushed out.
                         EXPECT_FALSE(shown.empty());
                         EXPECT_LT(shown.size(), 6u) << "a 17-unit field holds only a few digits";
                         EXPECT_EQ(std::string("123456").substr(0, shown.size()), shown);
                         // The width limit holds for typing only, so six digits set by the program
                         // must all stay.
                         SetDlgItemText(dialog, kZikField, "123456");
                         EXPECT_EQ(Text(kZikField), "123456") << "the program may set any text";
                         HWND field = Item(kZikField);
                         // The style is changed on the living control, so the field has to look at
                         // ES_AUTOHSCROLL when a character is typed and not just when it is
                         // created.
                         SetWindowLong(field, GWL_STYLE, GetWindowLong(field, GWL_STYLE) | static_cast<LONG>(ES_AUTOHSCROLL));
                         SetDlgItemText(dialog, kZikField, "");
                         headless::QueueText("123456");
                     },
                     [&] {
                         EXPECT_EQ(Text(kZikField), "123456") << "a scrolling field takes it all";
                         EndDialog(dialog, 0);
                     }});
}

TEST_F(EditTest, PasswordFieldPaintsOneStarPerCharacter) {
    // The headless backend paints each character as a block and leaves a
    // blank cell blank, so a masked blank shows as a block.
    auto middleCell = [&](int id) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = headless::WindowPixels(dialog, &width, &height);
        // Both window rectangles are in screen coordinates, while the pixels start at the dialog's
        // own corner. The difference of the two corners turns one into the other.
        RECT field, outer;
        GetWindowRect(Item(id), &field);
        GetWindowRect(dialog, &outer);
        RECT client;
        GetClientRect(Item(id), &client);
        TEXTMETRIC metrics;
        HDC dc = GetDC(Item(id));
        // The field's own font must be selected before measuring, or the cell width and text
        // height could differ from what was painted.
        SelectObject(dc, HFONT::FromWord(static_cast<WORD>(SendMessage(Item(id), WM_GETFONT, 0, 0))));
        GetTextMetrics(dc, &metrics);
        int cell = LOWORD(GetTextExtent(dc, "*", 1));
        ReleaseDC(Item(id), dc);
        // One whole cell and a half lead to the middle of the second character, the blank of "a
        // b". With a cell of 8 pixels that is 4 + 8 + 4 = 16 from the field's left edge.
        int x = field.left - outer.left + 4 + cell + cell / 2;
        // The text line is taken as centred in the client height, and half the text height leads
        // to its middle.
        int y = field.top - outer.top + (client.bottom - metrics.tmHeight) / 2 + metrics.tmHeight / 2;
        return pixels[static_cast<std::size_t>(y * width + x)];
    };
    Run(kChangePassword, {[] { headless::QueueText("a b"); },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "a b") << "the field keeps the real text";
                              EXPECT_EQ(middleCell(kOldField), 0x000000u) << "the blank shows as '*'";
                              HWND field = Item(kOldField);
                              SetWindowLong(field, GWL_STYLE, GetWindowLong(field, GWL_STYLE) & ~static_cast<LONG>(ES_PASSWORD));
                              // A change of style does not repaint by itself. The field is
                              // invalidated here, and the next step reads the pixels once the loop
                              // is idle again.
                              InvalidateRect(field, nullptr, true);
                          },
                          [&] {
                              EXPECT_EQ(middleCell(kOldField), 0xFFFFFFu) << "unmasked, the blank stays blank";
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, DeletedPasswordCharactersDoNotStayInTheField) {
    Run(kChangePassword, {[] { headless::QueueText("Zq7#kPw9"); },
                          [&] {
                              // Two Backspaces take "9" and "w", then Home and Delete take the
                              // "Z", so deletion is tried at both ends of the text.
                              Press(VK_BACK);
                              Press(VK_BACK);
                              Press(VK_HOME);
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "q7#kP");
                              // Delete at the front moves the rest one place left. Unless the
                              // freed byte is cleared, a second "P" would stay at index 5, behind
                              // the visible text.
                              EXPECT_TRUE(HoldsOnly(Kept(Item(kOldField)), "q7#kP"))
                                  << ::testing::PrintToString(Kept(Item(kOldField)));
                              // The end 0xFFFE lies far beyond the five characters left, so the
                              // selection reaches to the end of the text and one Delete empties
                              // the field.
                              SendDlgItemMessage(dialog, kOldField, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFE));
                              Press(VK_DELETE);
                          },
                          [&] {
                              EXPECT_EQ(Text(kOldField), "");
                              EXPECT_TRUE(HoldsOnly(Kept(Item(kOldField)), ""))
                                  << ::testing::PrintToString(Kept(Item(kOldField)));
                              EndDialog(dialog, 0);
                          }});
}

TEST_F(EditTest, ClickPlacesTheCaretAndTakesTheFocus) {
    onInit = [](HWND d) { SetDlgItemText(d, kNewField, "abcd"); };
    Run(kChangePassword, {[&] {
                              EXPECT_TRUE(HasFocus(kOldField));
                              RECT r;
                              GetWindowRect(Item(kNewField), &r);
                              // One pixel inside the left edge is before the first letter, so the
                              // caret goes to position 0. A click must not select the text as Tab
                              // does, or the "X" would replace "abcd" instead of giving "Xabcd".
                              headless::QueueClick(r.left + 1, (r.top + r.bottom) / 2);  // before 'a'
                          },
                          [&] {
                              EXPECT_TRUE(HasFocus(kNewField));
                              headless::QueueText("X");
                          },
                          [&] {
                              EXPECT_EQ(Text(kNewField), "Xabcd");
                              EndDialog(dialog, 0);
                          }});
}
