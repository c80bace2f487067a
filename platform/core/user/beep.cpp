/*
 * Sounds the current backend's beep, whatever type the caller passes.
 */
#include "platform/core/backend.h"
#include "platform/user.h"

void MessageBeep(UINT /*type*/) { platform::CurrentBackend().Beep(); }
