#include "saver_window/window_keeper.h"

#include "password/lock_settings.h"
#include "password/password_state.h"
#include "platform/host.h"

namespace {

// A lock when it started as one, or when control.ini says so now (or cannot
// be read whole): keeping the screen covered is never the unsafe choice.
BOOL SaverIsLock() { return protectedAtStart != 0 || ProtectionStillOn(); }

}  // namespace

void KeepSaverWindow() { HostKeepSaverWindowWhen(SaverIsLock); }
