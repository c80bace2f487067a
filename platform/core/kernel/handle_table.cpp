/*
 * Hands out 16-bit numbers for object pointers, with kind and pointer at the same index of two
 * parallel vectors. Numbers first grow upwards; once the table is full, a cursor goes round
 * looking for freed entries.
 */
#include "platform/core/kernel/handle_table.h"

namespace platform {

constinit HandleTable handleTable;

std::uint16_t HandleTable::Add(HandleKind kind, void* object) {
    constexpr std::uint32_t limit = kHandleCount;
    if (kinds_.empty()) {
        kinds_.reserve(limit);
        objects_.reserve(limit);
        // Entry 0 is a placeholder, so the first handle is 1 and 0 can mean failure.
        kinds_.push_back(HandleKind::Free);
        objects_.push_back(nullptr);
    }
    if (kinds_.size() < limit) {
        kinds_.push_back(kind);
        objects_.push_back(object);
        return static_cast<std::uint16_t>(kinds_.size() - 1);
    }
    // Every number has been handed out once: reuse free ones, oldest first.
    for (std::uint32_t tried = 0; tried < limit - 1; ++tried) {
        std::uint16_t candidate = next_;
        // Wraps from 65535 to 1, passing over entry 0.
        next_ = static_cast<std::uint16_t>(next_ == limit - 1 ? 1 : next_ + 1);
        if (kinds_[candidate] == HandleKind::Free) {
            kinds_[candidate] = kind;
            objects_[candidate] = object;
            return candidate;
        }
    }
    return 0;
}

void HandleTable::Remove(std::uint16_t handle) {
    if (handle == 0 || handle >= kinds_.size()) return;
    // Only the entry is given up; the object itself is not deleted.
    kinds_[handle] = HandleKind::Free;
    objects_[handle] = nullptr;
}

int HandleTable::CountOf(HandleKind kind) const {
    int n = 0;
    for (std::size_t i = 1; i < kinds_.size(); ++i)
        if (kinds_[i] == kind) ++n;
    return n;
}

void HandleTable::Clear() {
    kinds_.assign(1, HandleKind::Free);
    objects_.assign(1, nullptr);
    next_ = 1;
}

}  // namespace platform
