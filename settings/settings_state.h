// The settings' module-wide state and constants: the shared strings from the
// string table, the two settings, and the configuration dialog's controls.
// Defined in settings_state.cpp.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Filled by LoadSharedStrings.
extern char protectedKeyName[22];
extern char iniFileName[13];
extern char passwordSection[22];
extern char passwordKeyName[16];
extern char mismatchText[255];
extern char changePasswordTitle[30];
extern char wrongOldPasswordText[255];
extern char helpFailedText[255];
extern char helpFileName[13];

// Filled by LoadSettings; the colony shows at most MAX_ZIKS ziks.
extern std::int16_t zikCount;
extern WORD passwordProtected;
constexpr int MAX_ZIKS = 30;

constexpr const char* ZIK_COUNT_KEY = "Number of ziks";
constexpr const char* DISPLAY_NAME = "Scurrimps";

// The configuration dialog's controls while it is open.
extern HWND setPasswordButton;
extern HWND configOkButton;

// Puts every value above back to its value at program start.
void ResetSettingsState();
