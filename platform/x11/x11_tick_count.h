// The tick count that GetTickCount and the timers read. Savers seed their
// randomness from it, and frameworks start one copy per monitor at the same
// moment: were every process to read the bare monotonic clock, copies started
// within the same few milliseconds would draw the same pictures. So each
// process's count starts at a point of its own, chosen by its process id.
// A pure function of its inputs, so that it can be checked without a display.
#pragma once

#include <cstdint>

namespace x11 {

// Each process id starts its count this much further on: a whole number of
// the coarsest steps that a seed is taken in (the tick count over 64), so
// that two processes reading the count in the same instant never fall into
// the same step unless their ids lie a multiple of 1024 apart.
constexpr std::uint32_t kTickStartPerProcess = 64;

// The tick count at monotonicMs milliseconds of the system's monotonic
// clock, in the process with this id; it runs at the clock's pace.
std::uint32_t TickCountAt(std::uint64_t monotonicMs, std::uint32_t processId);

}  // namespace x11
