// How long a module may leave its input unread before it counts as hung:
// kAnswerMs from when the input came, or, for input that came while it was
// starting, from the end of its start-up grace of kStartingMs. The clock is
// the server's 32-bit milliseconds, which wrap.
#pragma once

#include <cstdint>

constexpr std::uint32_t kAnswerMs = 3000;
constexpr std::uint32_t kStartingMs = 5000;

// The moment from which a module that started at startedAt and has left
// input unread since unreadSince is hung.
constexpr std::uint32_t AnswerDue(std::uint32_t startedAt, std::uint32_t unreadSince) {
    const std::uint32_t ready = startedAt + kStartingMs;
    return (static_cast<std::int32_t>(unreadSince - ready) > 0 ? unreadSince : ready) + kAnswerMs;
}

// True once the module has been hung for its answer time.
constexpr bool AnswerOverdue(std::uint32_t startedAt, std::uint32_t unreadSince, std::uint32_t now) {
    return static_cast<std::int32_t>(now - AnswerDue(startedAt, unreadSince)) >= 0;
}
