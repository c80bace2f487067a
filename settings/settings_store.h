// The settings in control.ini.
#pragma once

#include "platform/types.h"

void LoadSettings();
// Writes value as unsigned decimal digits; false when the file was not written.
BOOL SaveSettingNumber(LPCSTR section, LPCSTR key, WORD value);
