// The settings' module-wide state and constants: the zik count and the
// configuration dialog's controls. Defined in settings_state.cpp. The
// protection is the password's (password_state.h).
#pragma once

#include <cstdint>

#include "platform/types.h"

// Filled by LoadSettings; the colony shows at most MAX_ZIKS ziks.
extern std::int16_t zikCount;
constexpr int MAX_ZIKS = 30;
// The count without a control.ini value, and embedded mode's without --ziks.
constexpr int DEFAULT_ZIKS = 8;

constexpr const char* ZIK_COUNT_KEY = "Number of ziks";

// The configuration dialog's controls while it is open.
extern HWND setPasswordButton;
extern HWND configOkButton;

// Puts every value above back to its value at program start.
void ResetSettingsState();
