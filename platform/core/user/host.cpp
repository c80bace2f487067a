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
void HostGuardLock() { platform::CurrentBackend().GuardLockedProcess(); }

void HostWrongAttempt(WORD count) { platform::CurrentBackend().WrongAttemptRecorded(count); }

BOOL HostCarriedWrongAttempts(WORD* count, DWORD* sinceLast) {
    unsigned carried = 0;
    std::uint32_t since = 0;
    if (!platform::CurrentBackend().CarriedWrongAttempts(&carried, &since) || carried == 0) return false;
    *count = static_cast<WORD>(carried > 0xFFFF ? 0xFFFF : carried);
    *sinceLast = since;
    return true;
}

namespace {
SaverWindowKeeper saverWindowKeeper = nullptr;
}  // namespace

void HostKeepSaverWindowWhen(SaverWindowKeeper keeper) { saverWindowKeeper = keeper; }

namespace platform {

bool HostKeepsSaverWindow() { return saverWindowKeeper != nullptr && saverWindowKeeper(); }

void ResetHost() { saverWindowKeeper = nullptr; }

}  // namespace platform
