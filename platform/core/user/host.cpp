#include "platform/host.h"

#include <vector>

#include "platform/core/backend.h"
#include "platform/core/lock_host.h"
#include "platform/core/user/user_internal.h"

BOOL HostInputLocked(HWND saver) {
    platform::NativeWindow native = platform::NativeOf(saver);
    return native != 0 && platform::CurrentBackend().InputGrabbed(native);
}

void HostSaverShown(HWND saver) {
    platform::NativeWindow native = platform::NativeOf(saver);
    if (native != 0) platform::CurrentBackend().SaverShown(native);
}
void HostHardenProcess() {
    if (platform::LockHost* host = platform::CurrentLockHost()) host->GuardLockedProcess();
}

void HostWrongAttempt(WORD count) {
    if (platform::LockHost* host = platform::CurrentLockHost()) host->WrongAttemptRecorded(count);
}

BOOL HostCarriedWrongAttempts(WORD* count, DWORD* sinceLast) {
    platform::LockHost* host = platform::CurrentLockHost();
    unsigned carried = 0;
    std::uint32_t since = 0;
    if (host == nullptr || !host->CarriedWrongAttempts(&carried, &since) || carried == 0) return false;
    *count = static_cast<WORD>(carried > 0xFFFF ? 0xFFFF : carried);
    *sinceLast = since;
    return true;
}

BOOL HostCapsLockOn() { return platform::CurrentBackend().CapsLockOn(); }

namespace {

SaverWindowKeeper saverWindowKeeper = nullptr;

struct DescriptorWatch {
    int fd = -1;
    HWND window;
    UINT message = 0;
};
std::vector<DescriptorWatch> watches;

}  // namespace

BOOL HostPostWhenReadable(int fd, HWND window, UINT message) {
    if (fd < 0) return false;
    // Replaces an earlier watch of the same descriptor, so each has at most one entry.
    HostStopWatching(fd);
    watches.push_back(DescriptorWatch{fd, window, message});
    platform::WatchDescriptor(fd);
    return true;
}

void HostStopWatching(int fd) {
    std::erase_if(watches, [fd](const DescriptorWatch& watch) { return watch.fd == fd; });
    platform::UnwatchDescriptor(fd);
}

void HostKeepSaverWindowWhen(SaverWindowKeeper keeper) { saverWindowKeeper = keeper; }

namespace platform {

bool HostKeepsSaverWindow() { return saverWindowKeeper != nullptr && saverWindowKeeper(); }

void PostForReadyDescriptor(int fd) {
    for (auto it = watches.begin(); it != watches.end(); ++it) {
        if (it->fd != fd) continue;
        // Copied because the erase invalidates the iterator, and the window and message are still
        // needed for the post.
        const DescriptorWatch watch = *it;
        watches.erase(it);
        UnwatchDescriptor(fd);
        PostMessage(watch.window, watch.message, 0, fd);
        return;
    }
}

void ResetHost() {
    saverWindowKeeper = nullptr;
    // Must run before the clear, as the list tells which descriptors to unwatch.
    for (const DescriptorWatch& watch : watches) UnwatchDescriptor(watch.fd);
    watches.clear();
}

}  // namespace platform
