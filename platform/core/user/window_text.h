// The text a window keeps. A password field's text lives here too, so no byte
// of a text is let go without being overwritten: not when it is replaced, not
// when the window goes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

class WindowText {
public:
    WindowText() = default;
    ~WindowText();
    WindowText(const WindowText&) = delete;
    WindowText& operator=(const WindowText&) = delete;

    // A shorter text is written over the old one and the rest is wiped; a
    // longer one goes into a fresh buffer and the old buffer is wiped.
    void Assign(std::string_view text);
    std::string_view View() const { return {bytes_.get(), size_}; }
    std::size_t size() const { return size_; }
    // The whole buffer, the unused part included.
    std::span<const char> Buffer() const { return {bytes_.get(), capacity_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace platform
