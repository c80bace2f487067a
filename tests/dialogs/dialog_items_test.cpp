// Controls by id: numbers read and written, check marks, ids.
#include "dialog_fixture.h"

namespace {

constexpr int kField = 105;  // template 2000's wide "New Password" field
constexpr int kOldLabel = 100;

struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
};

// Reading skips leading blanks, takes a minus sign only when signed, and stops at the first
// character that is no digit: "12abc" gives 12 and counts as translated. Text without leading
// digits, or a value outside -32768 to 32767 signed or 0 to 65535 unsigned, gives 0 and false.
const IntCase intCases[] = {
    {"12", true, 12, true},
    {"   7", true, 7, true},
    {"-5", true, static_cast<UINT>(-5), true},
    {"-0", true, 0, true},
    {"", true, 0, false},
    {"abc", true, 0, false},
    {"-", true, 0, false},
    {"+3", true, 0, false},
    {"12abc", true, 12, true},
    {"32767", true, 32767, true},
    {"32768", true, 0, false},
    {"-32768", true, static_cast<UINT>(-32768), true},
    {"-32769", true, 0, false},
    {"99999999999", true, 0, false},
    {"65535", false, 65535, true},
    {"65536", false, 0, false},
    {"-1", false, 0, false},
    {" 30", false, 30, true},
};

}  // namespace

using DialogItemsTest = DialogTest;

TEST_F(DialogItemsTest, GetDlgItemIntReadsAsThePlatformDoes) {
    Run(kChangePassword, {[&] {
        for (const IntCase& c : intCases) {
            SetDlgItemText(dialog, kField, c.text);
            // Starts as the opposite of the expected flag, so a call that leaves it unwritten
            // fails the check below.
            BOOL translated = !c.translated;
            EXPECT_EQ(GetDlgItemInt(dialog, kField, &translated, c.isSigned), c.value)
                << '"' << c.text << "\" signed " << c.isSigned;
            EXPECT_EQ(translated, c.translated) << '"' << c.text << "\" signed " << c.isSigned;
        }
        BOOL translated = true;
        EXPECT_EQ(GetDlgItemInt(dialog, 4321, &translated, true), 0u) << "no such control";
        EXPECT_FALSE(translated);
        EndDialog(dialog, 0);
    }});
}

TEST_F(DialogItemsTest, SetDlgItemIntWritesSignedOrUnsigned) {
    Run(kChangePassword, {[&] {
        SetDlgItemInt(dialog, kField, static_cast<UINT>(-5), true);
        EXPECT_EQ(Text(kField), "-5");
        // The same value without its sign is written as a 16-bit number: 65536 - 5 = 65531.
        SetDlgItemInt(dialog, kField, static_cast<UINT>(-5), false);
        EXPECT_EQ(Text(kField), "65531");
        SetDlgItemInt(dialog, kField, 0, false);
        EXPECT_EQ(Text(kField), "0");
        EndDialog(dialog, 0);
    }});
}

TEST_F(DialogItemsTest, ButtonsAndIds) {
    Run(kConfigure, {[&] {
        EXPECT_TRUE(CheckDlgButton(dialog, 108, 1));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 108), 1u);
        // Clears the mark by message, to show that BM_SETCHECK and IsDlgButtonChecked work on the
        // same state.
        SendDlgItemMessage(dialog, 108, BM_SETCHECK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 108), 0u);
        EXPECT_FALSE(CheckDlgButton(dialog, 4321, 1));
        EXPECT_EQ(SendDlgItemMessage(dialog, 4321, BM_GETCHECK, 0, 0), 0);
        EXPECT_EQ(GetDlgCtrlID(Item(108)), 108);
        EXPECT_EQ(GetDlgCtrlID(GetWindow(dialog, GW_CHILD)), -1) << "the credit line has id -1";
        EXPECT_FALSE(Item(4321));
        EndDialog(dialog, 0);
    }});
    Run(kChangePassword, {[&] {
        char label[32];
        // The length counts the ampersand but not the closing zero: 4 for "&Old", 1 for the blank
        // and 9 for "Password:" make 14.
        EXPECT_EQ(GetDlgItemText(dialog, kOldLabel, label, sizeof label), 14);
        EXPECT_STREQ(label, "&Old Password:");
        // Five bytes hold four characters and the closing zero, so the call returns 4, the number
        // copied.
        EXPECT_EQ(GetDlgItemText(dialog, kOldLabel, label, 5), 4) << "cut to the buffer";
        EXPECT_STREQ(label, "&Old");
        EndDialog(dialog, 0);
    }});
}
