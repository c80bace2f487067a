// The settings in control.ini and the texts shared by the settings and
// password code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

extern char protectedKeyName[22];
extern char iniFileName[13];
extern char passwordSection[22];
extern char passwordKeyName[16];
extern char mismatchText[255];
extern char changePasswordTitle[30];
extern char wrongOldPasswordText[255];
extern char helpFailedText[255];
extern char helpFileName[13];

extern std::int16_t zikCount;
extern WORD passwordProtected;

constexpr const char* ZIK_COUNT_KEY = "Number of ziks";
constexpr const char* DISPLAY_NAME = "Scurrimps";

void LoadSharedStrings();
void LoadSettings();
void SaveSettingNumber(LPCSTR section, LPCSTR key, WORD value);
// As SaveSettingNumber, with the write's result for callers that report it.
BOOL SaveSettingNumberChecked(LPCSTR section, LPCSTR key, WORD value);
// The full name of a profile file as the dialogs show it in their messages.
std::string ShownFileName(LPCSTR file);
