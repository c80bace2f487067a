// The settings in control.ini and the shared texts from the string table.
#include "settings/settings_store.h"

#include "platform/kernel.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "shell/saver_state.h"

void LoadSharedStrings() {
    LoadString(hInstance, IDS_PROTECTED_KEY, protectedKeyName, sizeof protectedKeyName);
    LoadString(hInstance, IDS_INI_FILE, iniFileName, sizeof iniFileName);
    LoadString(hInstance, IDS_PASSWORD_SECTION, passwordSection, sizeof passwordSection);
    LoadString(hInstance, IDS_PASSWORD_KEY, passwordKeyName, sizeof passwordKeyName);
    LoadString(hInstance, IDS_MISMATCH, mismatchText, sizeof mismatchText);
    LoadString(hInstance, IDS_CHANGE_PASSWORD_TITLE, changePasswordTitle, sizeof changePasswordTitle);
    LoadString(hInstance, IDS_WRONG_OLD_PASSWORD, wrongOldPasswordText, sizeof wrongOldPasswordText);
    LoadString(hInstance, IDS_HELP_FILE, helpFileName, sizeof helpFileName);
    LoadString(hInstance, IDS_HELP_FAILED, helpFailedText, sizeof helpFailedText);
}

void LoadSettings() {
    zikCount = static_cast<std::int16_t>(GetPrivateProfileInt(appSection, ZIK_COUNT_KEY, 8, iniFileName));
    passwordProtected = GetPrivateProfileInt(appSection, protectedKeyName, 0, iniFileName);
}

BOOL SaveSettingNumber(LPCSTR section, LPCSTR key, WORD value) {
    char text[40];
    wsprintf(text, "%u", value);
    return WritePrivateProfileString(section, key, text, iniFileName);
}

std::string ShownFileName(LPCSTR file) {
    char name[512];
    GetProfileFileName(file, name, sizeof name);
    return name;
}
