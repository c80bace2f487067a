// Every number and name by which the module's resources and its dialogs'
// controls are found, for the templates, the saver code and the tests alike.
#pragma once

// Dialog templates.
constexpr unsigned short IDD_CHANGE_PASSWORD = 2000;
constexpr unsigned short IDD_GET_PASSWORD = 2001;
constexpr unsigned short IDD_INVALID_PASSWORD = 2002;
constexpr unsigned short IDD_CONFIGURE = 2003;

// Controls without a number of their own: texts and frames.
constexpr int IDC_STATIC = -1;

// The change-password dialog's controls.
constexpr int IDC_OLD_LABEL = 100;
constexpr int IDC_NEW_LABEL = 101;
constexpr int IDC_RETYPE_LABEL = 102;
constexpr int IDC_OLD_FIELD = 104;
constexpr int IDC_NEW_FIELD = 105;
constexpr int IDC_RETYPE_FIELD = 106;
constexpr int IDC_PASSWORD_HELP = 109;

// The unlock prompt's controls; the wrong-password notice shows its icon
// in a control of the same number.
constexpr int IDC_PASSWORD_LABEL = 103;
constexpr int IDC_PASSWORD_FIELD = 107;
constexpr int IDC_PASSWORD_ICON = 108;

// The configuration dialog's controls.
constexpr int IDC_ZIK_COUNT_LABEL = 8;
constexpr int IDC_ZIK_COUNT = 102;
constexpr int IDC_PROTECTED = 108;
constexpr int IDC_SET_PASSWORD = 109;

// String table.
constexpr unsigned IDS_PROTECTED_KEY = 1000;
constexpr unsigned IDS_INI_FILE = 1001;
constexpr unsigned IDS_PASSWORD_SECTION = 1002;
constexpr unsigned IDS_PASSWORD_KEY = 1003;
constexpr unsigned IDS_MISMATCH = 1004;
constexpr unsigned IDS_CHANGE_PASSWORD_TITLE = 1005;
constexpr unsigned IDS_WRONG_OLD_PASSWORD = 1006;
constexpr unsigned IDS_APP_SECTION = 1007;
constexpr unsigned IDS_HELP_FAILED = 1008;
constexpr unsigned IDS_HELP_FILE = 1009;

// Bitmaps, by name: the two leg poses of the zik.
constexpr const char* IDB_ZIKS = "ZIKS";
constexpr const char* IDB_ZIKS2 = "ZIKS2";

// The icon that the saver class asks for; the module has none.
constexpr unsigned short IDI_APP = 100;
