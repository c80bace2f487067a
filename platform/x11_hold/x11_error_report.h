// X errors told at most once a second per kind, with how many were held
// back meanwhile: a client that keeps destroying windows we draw on must not
// fill the disk with the same line. Pure, so that it can be checked without
// a display.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace x11 {

// An error's kind: what went wrong, in which request.
struct ErrorKind {
    int errorCode = 0;
    int requestCode = 0;
    int minorCode = 0;
    auto operator<=>(const ErrorKind&) const = default;
};

class ErrorThrottle {
public:
    // An error of kind, described so, at now (ms). The number of errors of
    // its kind held back since it was last told when it is to be told now;
    // nullopt when it is held back.
    std::optional<int> Admit(const ErrorKind& kind, const std::string& description, std::uint32_t now);

    struct HeldBack {
        std::string description;
        int count = 0;
    };
    // The kinds whose errors were held back and were last told a second or
    // more ago; they count as told now.
    std::vector<HeldBack> Overdue(std::uint32_t now);
    // Every error still held back, at the end.
    std::vector<HeldBack> Remaining();

private:
    struct Entry {
        std::uint32_t toldAt = 0;
        int heldBack = 0;
        std::string description;
    };
    std::map<ErrorKind, Entry> entries_;
};

}  // namespace x11
