#include "platform/core/kernel/handle_table.h"

namespace platform {

std::uint16_t HandleTable::Add(HandleKind kind, void* object) {
    constexpr std::uint32_t limit = kHandleCount;
    if (entries_.size() < limit) {
        entries_.push_back({kind, object});
        return static_cast<std::uint16_t>(entries_.size() - 1);
    }
    // Every number has been handed out once: reuse free ones, oldest first.
    for (std::uint32_t tried = 0; tried < limit - 1; ++tried) {
        std::uint16_t candidate = next_;
        next_ = static_cast<std::uint16_t>(next_ == limit - 1 ? 1 : next_ + 1);
        if (entries_[candidate].kind == HandleKind::Free) {
            entries_[candidate] = {kind, object};
            return candidate;
        }
    }
    return 0;
}

void HandleTable::Remove(std::uint16_t handle) {
    if (handle != 0 && handle < entries_.size()) entries_[handle] = {};
}

void* HandleTable::Find(std::uint16_t handle, HandleKind kind) const {
    if (handle == 0 || handle >= entries_.size()) return nullptr;
    const Entry& e = entries_[handle];
    return e.kind == kind ? e.object : nullptr;
}

int HandleTable::CountOf(HandleKind kind) const {
    int n = 0;
    for (std::size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].kind == kind) ++n;
    return n;
}

void HandleTable::Clear() {
    entries_.assign(1, Entry{});
    next_ = 1;
}

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

}  // namespace platform
