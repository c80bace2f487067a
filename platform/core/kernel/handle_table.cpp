#include "platform/core/kernel/handle_table.h"

#include <algorithm>

namespace platform {

constinit HandleTable handleTable;

std::uint16_t HandleTable::Add(HandleKind kind, void* object) {
    constexpr std::uint32_t limit = kHandleCount;
    if (handedOut_ < limit - 1) {
        const std::uint32_t handle = ++handedOut_;
        kinds_[handle] = kind;
        objects_[handle] = object;
        return static_cast<std::uint16_t>(handle);
    }
    // Every number has been handed out once: reuse free ones, oldest first.
    for (std::uint32_t tried = 0; tried < limit - 1; ++tried) {
        const std::uint16_t candidate = next_ == 0 ? 1 : next_;
        next_ = static_cast<std::uint16_t>(candidate == limit - 1 ? 1 : candidate + 1);
        if (kinds_[candidate] == HandleKind::Free) {
            kinds_[candidate] = kind;
            objects_[candidate] = object;
            return candidate;
        }
    }
    return 0;
}

void HandleTable::Remove(std::uint16_t handle) {
    if (handle == 0) return;
    kinds_[handle] = HandleKind::Free;
    objects_[handle] = nullptr;
}

int HandleTable::CountOf(HandleKind kind) const {
    int n = 0;
    for (std::uint32_t i = 1; i <= handedOut_; ++i)
        if (kinds_[i] == kind) ++n;
    return n;
}

void HandleTable::Clear() {
    // only what was handed out, so that untouched pages stay untouched
    std::fill(kinds_.begin() + 1, kinds_.begin() + 1 + handedOut_, HandleKind::Free);
    std::fill(objects_.begin() + 1, objects_.begin() + 1 + handedOut_, nullptr);
    handedOut_ = 0;
    next_ = 0;
}

}  // namespace platform
