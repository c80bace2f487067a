// The procedures that the module exports, by the names of its export list in
// module.cpp: the platform calls them back as window, dialog and hook
// procedures.
#pragma once

#include "platform/types.h"

// colony/colony.cpp: the saver window's procedure.
LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// settings/config_dialog.cpp: the configuration dialog (template IDD_CONFIGURE).
BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// password/unlock_prompt.cpp: the unlock prompt (IDD_GET_PASSWORD) and the
// wrong-password notice (IDD_INVALID_PASSWORD).
BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// password/change_password.cpp: the change-password dialog (IDD_CHANGE_PASSWORD).
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// shell/help_hook.cpp: the F1 message-filter hook.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);
