/*
 * Keeps one countdown per operation, shared by all callers, which decides the call that fails.
 */
#include "platform/core/kernel/faults.h"

#include <array>

namespace platform {
namespace {

struct Armed {
    int countdown = 0;  // 0: not armed
    bool every = false;
};

std::array<Armed, static_cast<int>(Fault::Count)> armed;

}  // namespace

bool ShouldFail(Fault op) {
    Armed& a = armed[static_cast<int>(op)];
    if (a.countdown == 0) return false;
    // Armed with nth 3, two calls pass and the third fails; with every set, later ones fail too.
    if (a.countdown > 1) {
        --a.countdown;
        return false;
    }
    if (!a.every) a.countdown = 0;
    return true;
}

void ArmFault(Fault op, int nth, bool every) {
    armed[static_cast<int>(op)] = Armed{nth < 1 ? 1 : nth, every};
}

void ClearFaults() { armed = {}; }

}  // namespace platform
