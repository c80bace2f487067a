// The change-password dialog (template IDD_CHANGE_PASSWORD), exported by the
// module.
#pragma once

#include "platform/types.h"

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
