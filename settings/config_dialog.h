// The configuration dialog (template IDD_CONFIGURE), exported by the module.
#pragma once

#include "platform/types.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
