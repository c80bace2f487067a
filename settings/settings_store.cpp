// The settings in control.ini.
#include "settings/settings_store.h"

#include "password/password_state.h"
#include "platform/kernel.h"
#include "settings/settings_state.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

void LoadSettings() {
    zikCount = static_cast<std::int16_t>(GetPrivateProfileInt(appSection, ZIK_COUNT_KEY, DEFAULT_ZIKS, iniFileName));
    passwordProtected = GetPrivateProfileInt(appSection, protectedKeyName, 0, iniFileName);
}

BOOL SaveSettingNumber(LPCSTR section, LPCSTR key, WORD value) {
    // Ample room: the longest WORD, 65535, takes five digits and the closing zero.
    char text[40];
    wsprintf(text, "%u", value);
    return WritePrivateProfileString(section, key, text, iniFileName);
}
