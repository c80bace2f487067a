// Numbers of the module's resources and of the dialogs' controls.
#pragma once

// Dialog templates.
constexpr unsigned short DLG_CHANGE_PASSWORD = 2000;
constexpr unsigned short DLG_GET_PASSWORD = 2001;
constexpr unsigned short DLG_INVALID_PASSWORD = 2002;
constexpr unsigned short DLG_CONFIGURE = 2003;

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

// The icon that the saver class asks for; the module has none.
constexpr unsigned short ID_APP_ICON = 100;
