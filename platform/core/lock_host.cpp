#include "platform/core/lock_host.h"

namespace platform {
namespace {
LockHost* current = nullptr;
}  // namespace

void SetLockHost(LockHost* host) { current = host; }

LockHost* CurrentLockHost() { return current; }

}  // namespace platform
