// The four dialog templates, in dialog units.
#include "platform/constants.h"
#include "resources/module_parts.h"
#include "resources/resource_ids.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD MODAL_POPUP = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// The unlock prompt and its notice replace this caption when they open.
constexpr const char* PLACEHOLDER_CAPTION = "Screen Saver";

const DialogItemTemplate changePasswordItems[] = {
    {100, "STATIC", "&Old Password:", CHILD | SS_LEFT | WS_GROUP, 4, 3, 80, 14},
    {104, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 84, 3, 80, 14},
    {101, "STATIC", "&New Password:", CHILD | SS_LEFT | WS_GROUP, 4, 21, 80, 14},
    {105, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 84, 21, 80, 14},
    {102, "STATIC", "&Retype New Password:", CHILD | SS_LEFT | WS_GROUP, 4, 39, 80, 14},
    {106, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 84, 39, 80, 14},
    {1, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 59, 40, 14},
    {109, "BUTTON", "&Help", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 64, 59, 40, 14},
    {2, "BUTTON", "Cancel", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 124, 59, 40, 14},
};

const DialogItemTemplate getPasswordItems[] = {
    {-1, "STATIC",
     "The screen saver you are using is password protected.  You must type in the screen saver "
     "password to turn off the screen saver.",
     CHILD | SS_LEFT | WS_GROUP, 31, 3, 140, 40},
    {103, "STATIC", "Password:", CHILD | SS_LEFT | WS_GROUP, 31, 45, 40, 14},
    {107, "EDIT", "", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 71, 45, 80, 14},
    {1, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 31, 66, 40, 14},
    {2, "BUTTON", "Cancel", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 111, 66, 40, 14},
    {108, "STATIC", "", CHILD | SS_ICON, 3, 3, 32, 32},
};

const DialogItemTemplate invalidPasswordItems[] = {
    // An icon control takes the size of the icon it is given.
    {108, "STATIC", "", CHILD | SS_ICON, 3, 3, 0, 0},
    {-1, "STATIC", "Incorrect password;\n\nCheck your screen saver password and try again.",
     CHILD | SS_LEFT | WS_GROUP, 40, 3, 130, 40},
    {1, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 50, 40, 14},
};

const DialogItemTemplate configureItems[] = {
    {-1, "STATIC", "Scurrimps: insects that crawl across your screen", CHILD | SS_CENTER | WS_GROUP,
     0, 10, 189, 10},
    {8, "STATIC", "Number of Ziks:", CHILD | SS_LEFT, 5, 45, 58, 10},
    {102, "EDIT", "", CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP, 64, 44, 17, 12},
    {1, "BUTTON", "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 116, 36, 67, 16},
    {2, "BUTTON", "Cancel", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 116, 55, 67, 16},
    {-1, "BUTTON", "Password Options", CHILD | BS_GROUPBOX, 5, 83, 179, 30},
    {109, "BUTTON", "&Set Password...", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 115, 92, 66, 16},
    {108, "BUTTON", "&Password Protected", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 9, 96, 78, 10},
};

template <std::size_t N>
constexpr std::size_t CountOf(const DialogItemTemplate (&)[N]) {
    return N;
}

}  // namespace

const DialogTemplate moduleDialogs[] = {
    {DLG_CHANGE_PASSWORD, MODAL_POPUP, 8, 16, 174, 79, "Change Password",
     "MS Sans Serif", 8, changePasswordItems, CountOf(changePasswordItems)},
    {DLG_GET_PASSWORD, MODAL_POPUP, 250, 175, 170, 96, PLACEHOLDER_CAPTION, "MS Sans Serif", 8,
     getPasswordItems, CountOf(getPasswordItems)},
    {DLG_INVALID_PASSWORD, MODAL_POPUP, 8, 16, 174, 79, PLACEHOLDER_CAPTION, "MS Sans Serif", 8,
     invalidPasswordItems, CountOf(invalidPasswordItems)},
    {DLG_CONFIGURE, MODAL_POPUP | WS_VISIBLE, 34, 32, 189, 117, "Scurrimps", "Helv", 8,
     configureItems, CountOf(configureItems)},
};
const std::size_t moduleDialogCount = sizeof moduleDialogs / sizeof moduleDialogs[0];
