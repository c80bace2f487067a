#include "platform/x11_hold/x11_error_report.h"

namespace x11 {
namespace {

constexpr std::uint32_t kQuietMs = 1000;

}  // namespace

std::optional<int> ErrorThrottle::Admit(const ErrorKind& kind, const std::string& description,
                                        std::uint32_t now) {
    auto [entry, first] = entries_.try_emplace(kind);
    Entry& state = entry->second;
    state.description = description;
    if (!first && now - state.toldAt < kQuietMs) {
        ++state.heldBack;
        return std::nullopt;
    }
    const int heldBack = state.heldBack;
    state.toldAt = now;
    state.heldBack = 0;
    return heldBack;
}

std::vector<ErrorThrottle::HeldBack> ErrorThrottle::Overdue(std::uint32_t now) {
    std::vector<HeldBack> due;
    for (auto& [kind, state] : entries_) {
        if (state.heldBack == 0 || now - state.toldAt < kQuietMs) continue;
        due.push_back({state.description, state.heldBack});
        state.toldAt = now;
        state.heldBack = 0;
    }
    return due;
}

std::vector<ErrorThrottle::HeldBack> ErrorThrottle::Remaining() {
    std::vector<HeldBack> left;
    for (auto& [kind, state] : entries_) {
        if (state.heldBack > 0) left.push_back({state.description, state.heldBack});
        state.heldBack = 0;
    }
    return left;
}

}  // namespace x11
