// Controls by id: numbers read and written, check marks, ids.
#include "dialog_fixture.h"
#include "resources/resource_ids.h"

namespace {

// One text and what reading it must give; where translated is false, value is 0.
struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
};

// Signed reading takes -32768 to 32767 and unsigned reading 0 to 65535; one step past either end
// gives 0 and a failure, not a wrapped number. Leading blanks are skipped and digits end at the
// first other character, so 12abc reads as 12, but a plus sign or a lone minus is no number.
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
    Run(IDD_CHANGE_PASSWORD, {[&] {
        for (const IntCase& c : intCases) {
            SetDlgItemText(dialog, IDC_NEW_FIELD, c.text);
            // Starts as the opposite of the expected flag, so a call that never writes it fails
            // the check.
            BOOL translated = !c.translated;
            EXPECT_EQ(GetDlgItemInt(dialog, IDC_NEW_FIELD, &translated, c.isSigned), c.value)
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
    Run(IDD_CHANGE_PASSWORD, {[&] {
        SetDlgItemInt(dialog, IDC_NEW_FIELD, static_cast<UINT>(-5), true);
        EXPECT_EQ(Text(IDC_NEW_FIELD), "-5");
        // The same value without a sign is 65536 - 5 = 65531.
        SetDlgItemInt(dialog, IDC_NEW_FIELD, static_cast<UINT>(-5), false);
        EXPECT_EQ(Text(IDC_NEW_FIELD), "65531");
        SetDlgItemInt(dialog, IDC_NEW_FIELD, 0, false);
        EXPECT_EQ(Text(IDC_NEW_FIELD), "0");
        EndDialog(dialog, 0);
    }});
}

TEST_F(DialogItemsTest, ButtonsAndIds) {
    Run(IDD_CONFIGURE, {[&] {
        EXPECT_TRUE(CheckDlgButton(dialog, IDC_PROTECTED, 1));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 1u);
        SendDlgItemMessage(dialog, IDC_PROTECTED, BM_SETCHECK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROTECTED), 0u);
        // No control has the id 4321: the calls must report failure or zero and not reach some
        // other control.
        EXPECT_FALSE(CheckDlgButton(dialog, 4321, 1));
        EXPECT_EQ(SendDlgItemMessage(dialog, 4321, BM_GETCHECK, 0, 0), 0);
        EXPECT_EQ(GetDlgCtrlID(Item(IDC_PROTECTED)), IDC_PROTECTED);
        EXPECT_EQ(GetDlgCtrlID(GetWindow(dialog, GW_CHILD)), -1) << "the credit line has id -1";
        EXPECT_FALSE(Item(4321));
        EndDialog(dialog, 0);
    }});
    Run(IDD_CHANGE_PASSWORD, {[&] {
        char label[32];
        // The ampersand that marks the access key counts as a character: 4 + 1 + 9 = 14.
        EXPECT_EQ(GetDlgItemText(dialog, IDC_OLD_LABEL, label, sizeof label), 14);
        EXPECT_STREQ(label, "&Old Password:");
        // The size of 5 includes the closing zero, which leaves room for four characters.
        EXPECT_EQ(GetDlgItemText(dialog, IDC_OLD_LABEL, label, 5), 4) << "cut to the buffer";
        EXPECT_STREQ(label, "&Old");
        EndDialog(dialog, 0);
    }});
}
