// The settings' module-wide state, declared in settings_state.h.
#include "settings/settings_state.h"

#include <cstring>

char protectedKeyName[22];
char iniFileName[13];
char passwordSection[22];
char passwordKeyName[16];
char mismatchText[255];
char changePasswordTitle[30];
char wrongOldPasswordText[255];
char helpFailedText[255];
char helpFileName[13];

std::int16_t zikCount;
WORD passwordProtected;

HWND setPasswordButton;
HWND configOkButton;

void ResetSettingsState() {
    std::memset(protectedKeyName, 0, sizeof protectedKeyName);
    std::memset(passwordSection, 0, sizeof passwordSection);
    std::memset(iniFileName, 0, sizeof iniFileName);
    std::memset(passwordKeyName, 0, sizeof passwordKeyName);
    std::memset(mismatchText, 0, sizeof mismatchText);
    std::memset(changePasswordTitle, 0, sizeof changePasswordTitle);
    std::memset(wrongOldPasswordText, 0, sizeof wrongOldPasswordText);
    std::memset(helpFailedText, 0, sizeof helpFailedText);
    std::memset(helpFileName, 0, sizeof helpFileName);
    zikCount = 0;
    passwordProtected = 0;
    setPasswordButton = HWND();
    configOkButton = HWND();
}
