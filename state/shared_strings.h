// The texts of the string table that the settings, the password dialogs and
// the lock share, and a file's name as their messages show it. Defined in
// shared_strings.cpp.
#pragma once

#include <string>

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

// The caption of the program's message boxes.
constexpr const char* DISPLAY_NAME = "Scurrimps";

void LoadSharedStrings();
// The full name of a profile file as the dialogs show it in their messages.
std::string ShownFileName(LPCSTR file);

// Puts every text above back to its value at program start.
void ResetSharedStrings();
