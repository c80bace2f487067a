// The settings in control.ini and the texts shared by the settings and
// password code.
#pragma once

#include <string>

#include "platform/types.h"

void LoadSharedStrings();
void LoadSettings();
// Writes value as unsigned decimal digits; false when the file was not written.
BOOL SaveSettingNumber(LPCSTR section, LPCSTR key, WORD value);
// The full name of a profile file as the dialogs show it in their messages.
std::string ShownFileName(LPCSTR file);
