// The four dialog templates, in dialog units.
#include "platform/constants.h"
#include "resources/module_parts.h"
#include "resources/resource_ids.h"

namespace {

// Without WS_VISIBLE a control would be created hidden, so every item row builds on this.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// DS_SETFONT says that the template carries a font, so each row of moduleDialogs needs a typeface
// and point size; dialog units scale with that font.
constexpr DWORD MODAL_POPUP = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// The unlock prompt and its notice replace this caption when they open.
constexpr const char* PLACEHOLDER_CAPTION = "Screen Saver";

// Order matters: by Windows dialog rules Tab follows the table, and a label's & letter moves focus
// to the control after it, so each label stands right before its field. A label at 4, 80 wide,
// ends at 84, where its field begins.
const DialogItemTemplate changePasswordItems[] = {
    {IDC_OLD_LABEL, "STATIC", "&Old Password:", CHILD | SS_LEFT | WS_GROUP, 4, 3, 80, 14},
    {IDC_OLD_FIELD, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 84, 3, 80, 14},
    {IDC_NEW_LABEL, "STATIC", "&New Password:", CHILD | SS_LEFT | WS_GROUP, 4, 21, 80, 14},
    {IDC_NEW_FIELD, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 84, 21, 80, 14},
    {IDC_RETYPE_LABEL, "STATIC", "&Retype New Password:", CHILD | SS_LEFT | WS_GROUP, 4, 39, 80, 14},
    {IDC_RETYPE_FIELD, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 84, 39, 80, 14},
    {IDOK, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 59, 40, 14},
    {IDC_PASSWORD_HELP, "BUTTON", "&Help", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 64, 59, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 124, 59, 40, 14},
};

// The field is the first row with WS_TABSTOP, so by Windows rules it gets the initial focus, and
// BS_DEFPUSHBUTTON lets Enter press OK from there.
const DialogItemTemplate getPasswordItems[] = {
    {IDC_STATIC, "STATIC",
     "The screen saver you are using is password protected.  You must type in the screen saver "
     "password to turn off the screen saver.",
     CHILD | SS_LEFT | WS_GROUP, 31, 3, 140, 40},
    {IDC_PASSWORD_LABEL, "STATIC", "Password:", CHILD | SS_LEFT | WS_GROUP, 31, 45, 40, 14},
    {IDC_PASSWORD_FIELD, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 71, 45, 80, 14},
    {IDOK, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 31, 66, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 111, 66, 40, 14},
    {IDC_PASSWORD_ICON, "STATIC", "", CHILD | SS_ICON, 3, 3, 32, 32},
};

const DialogItemTemplate invalidPasswordItems[] = {
    // An icon control takes the size of the icon it is given.
    {IDC_PASSWORD_ICON, "STATIC", "", CHILD | SS_ICON, 3, 3, 0, 0},
    {IDC_STATIC, "STATIC", "Incorrect password;\n\nCheck your screen saver password and try again.",
     CHILD | SS_LEFT | WS_GROUP, 40, 3, 130, 40},
    {IDOK, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 50, 40, 14},
};

// The title and the group box share IDC_STATIC, so neither can be looked up by number. Other ids
// need be unique only within one dialog: 108 and 109 also serve the password dialogs. The frame
// spans 5 to 184 across and encloses the last two rows.
const DialogItemTemplate configureItems[] = {
    {IDC_STATIC, "STATIC", "Scurrimps: insects that crawl across your screen", CHILD | SS_CENTER | WS_GROUP,
     0, 10, 189, 10},
    {IDC_ZIK_COUNT_LABEL, "STATIC", "Number of Ziks:", CHILD | SS_LEFT, 5, 45, 58, 10},
    {IDC_ZIK_COUNT, "EDIT", "", CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP, 64, 44, 17, 12},
    {IDOK, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 116, 36, 67, 16},
    {IDCANCEL, "BUTTON", "Cancel", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 116, 55, 67, 16},
    {IDC_STATIC, "BUTTON", "Password Options", CHILD | BS_GROUPBOX, 5, 83, 179, 30},
    {IDC_SET_PASSWORD, "BUTTON", "&Set Password...", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 115, 92, 66, 16},
    {IDC_PROTECTED, "BUTTON", "&Password Protected", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 9, 96, 78, 10},
};

// Taking the array by reference lets the compiler deduce N, 9 for changePasswordItems; a plain
// pointer fails to compile instead of giving a wrong count.
template <std::size_t N>
constexpr std::size_t CountOf(const DialogItemTemplate (&)[N]) {
    return N;
}

}  // namespace

// The extern declaration in module_parts.h gives this const array external linkage; without that
// include module.cpp could not link to it.
const DialogTemplate moduleDialogs[] = {
    {IDD_CHANGE_PASSWORD, MODAL_POPUP, 8, 16, 174, 79, "Change Password",
     "MS Sans Serif", 8, changePasswordItems, CountOf(changePasswordItems)},
    {IDD_GET_PASSWORD, MODAL_POPUP, 250, 175, 170, 96, PLACEHOLDER_CAPTION, "MS Sans Serif", 8,
     getPasswordItems, CountOf(getPasswordItems)},
    {IDD_INVALID_PASSWORD, MODAL_POPUP, 8, 16, 174, 79, PLACEHOLDER_CAPTION, "MS Sans Serif", 8,
     invalidPasswordItems, CountOf(invalidPasswordItems)},
    {IDD_CONFIGURE, MODAL_POPUP | WS_VISIBLE, 34, 32, 189, 117, "Scurrimps", "Helv", 8,
     configureItems, CountOf(configureItems)},
};
// Follows the array, 4 now, so a new row needs no second edit.
const std::size_t moduleDialogCount = sizeof moduleDialogs / sizeof moduleDialogs[0];
