// The settings' module-wide state, declared in settings_state.h.
#include "settings/settings_state.h"

std::int16_t zikCount;

HWND setPasswordButton;
HWND configOkButton;

void ResetSettingsState() {
    zikCount = 0;
    setPasswordButton = HWND();
    configOkButton = HWND();
}
