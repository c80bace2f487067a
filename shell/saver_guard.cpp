#include "shell/saver_guard.h"

#include "platform/host.h"
#include "platform/kernel.h"
#include "settings/settings_state.h"
#include "shell/saver_state.h"

namespace {

// A lock when it started as one, or when control.ini says so now: keeping
// the screen covered is never the unsafe choice.
BOOL SaverIsLock() {
    return passwordProtected != 0 ||
           GetPrivateProfileInt(appSection, protectedKeyName, 0, iniFileName) != 0;
}

}  // namespace

void GuardSaverWindow() { HostKeepSaverWindowWhen(SaverIsLock); }
