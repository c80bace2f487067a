/*
 * Keeps text in a buffer that only grows, and overwrites old bytes with explicit_bzero, which the
 * compiler may not drop as a dead store.
 */
#include "platform/core/user/window_text.h"

#include <string.h>

#include <cstring>

namespace platform {

WindowText::~WindowText() {
    if (bytes_) explicit_bzero(bytes_.get(), capacity_);
}

void WindowText::Assign(std::string_view text) {
    if (text.size() > capacity_) {
        auto fresh = std::make_unique<char[]>(text.size());
        std::memcpy(fresh.get(), text.data(), text.size());
        if (bytes_) explicit_bzero(bytes_.get(), capacity_);
        bytes_ = std::move(fresh);
        capacity_ = text.size();
    } else if (!text.empty()) {
        // memmove, since text may be a view into this same buffer.
        std::memmove(bytes_.get(), text.data(), text.size());
    }
    if (capacity_ > text.size()) explicit_bzero(bytes_.get() + text.size(), capacity_ - text.size());
    size_ = text.size();
}

}  // namespace platform
