#include "platform/host.h"

#include "platform/core/backend.h"
#include "platform/core/user/user_internal.h"

BOOL HostInputLocked(HWND saver) {
    platform::NativeWindow native = platform::NativeOf(saver);
    return native != 0 && platform::CurrentBackend().InputGrabbed(native);
}

void HostSaverShown(HWND saver) {
    platform::NativeWindow native = platform::NativeOf(saver);
    if (native != 0) platform::CurrentBackend().SaverShown(native);
}
void HostHardenProcess() { platform::CurrentBackend().GuardLockedProcess(); }

namespace {
SaverWindowKeeper saverWindowKeeper = nullptr;
}  // namespace

void HostKeepSaverWindowWhen(SaverWindowKeeper keeper) { saverWindowKeeper = keeper; }

namespace platform {

bool HostKeepsSaverWindow() { return saverWindowKeeper != nullptr && saverWindowKeeper(); }

void ResetHost() { saverWindowKeeper = nullptr; }

}  // namespace platform
