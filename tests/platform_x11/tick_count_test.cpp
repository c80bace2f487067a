#include <gtest/gtest.h>

#include <cstdint>

#include "platform/x11/x11_tick_count.h"

namespace {

using x11::TickCountAt;

// A colony takes its seed from the low word of the tick count, in steps of
// 64 ms.
std::uint32_t SeedStep(std::uint32_t tickCount) { return (tickCount & 0xFFFFu) >> 6; }

struct StartedTogether {
    const char* name;
    std::uint64_t firstMs;
    std::uint32_t firstPid;
    std::uint64_t secondMs;  // the second copy starts at the same moment or later
    std::uint32_t secondPid;
};

const StartedTogether kStartedTogether[] = {
    {"same millisecond, next pid", 5'000'000, 4100, 5'000'000, 4101},
    {"same step, a few pids on", 5'000'010, 4100, 5'000'050, 4107},
    {"across a step, next pid", 5'000'063, 4100, 5'000'064, 4101},
    {"a framework's three copies", 7'777'700, 812, 7'777'702, 815},
    {"clock near its 32-bit wrap", 0xFFFF'FFF0ull, 300, 0xFFFF'FFF8ull, 301},
    {"pid below 64", 64, 2, 64, 3},
};

TEST(TickCount, CopiesStartedTogetherSeedApart) {
    for (const StartedTogether& c : kStartedTogether) {
        EXPECT_NE(SeedStep(TickCountAt(c.firstMs, c.firstPid)), SeedStep(TickCountAt(c.secondMs, c.secondPid)))
            << c.name;
    }
}

// Timers and the movement of time are measured in differences of the count:
// those are the clock's, wrap or not.
TEST(TickCount, RunsAtTheClocksPace) {
    for (std::uint32_t pid : {1u, 4100u, 4'194'303u}) {
        for (std::uint64_t ms : {0ull, 123'456ull, 0xFFFF'FFFFull, 0x1'0000'0005ull}) {
            EXPECT_EQ(TickCountAt(ms + 80, pid) - TickCountAt(ms, pid), 80u) << "pid " << pid << " at " << ms;
            EXPECT_EQ(TickCountAt(ms + 1, pid) - TickCountAt(ms, pid), 1u) << "pid " << pid << " at " << ms;
        }
    }
}

// One copy on its own still takes its seed from the moment it starts.
TEST(TickCount, OneProcessSeedsFromItsStartingMoment) {
    const std::uint32_t pid = 4100;
    EXPECT_NE(SeedStep(TickCountAt(1'000'000, pid)), SeedStep(TickCountAt(1'000'064, pid)));
    EXPECT_EQ(SeedStep(TickCountAt(1'000'000 + 64 * 1024, pid)), SeedStep(TickCountAt(1'000'000, pid)));
}

}  // namespace
