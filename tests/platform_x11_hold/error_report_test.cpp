#include <gtest/gtest.h>

#include "platform/x11_hold/x11_error_report.h"

namespace {

using x11::ErrorKind;
using x11::ErrorThrottle;

const ErrorKind kBadWindowOnMap{3, 8, 0};
const ErrorKind kBadWindowOnConfigure{3, 12, 0};

TEST(ErrorThrottle, EachKindIsToldOnceASecondWithTheCountHeldBack) {
    ErrorThrottle throttle;
    EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", 1000), 0);
    for (std::uint32_t t = 1001; t < 2000; t += 10) EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", t), std::nullopt);
    // Another kind is told at once, whatever the first is doing.
    EXPECT_EQ(throttle.Admit(kBadWindowOnConfigure, "configure", 1500), 0);
    EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", 2000), 100);
    EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", 2001), std::nullopt);
}

TEST(ErrorThrottle, AHeldBackBurstIsToldOnceItsSecondIsOver) {
    ErrorThrottle throttle;
    throttle.Admit(kBadWindowOnMap, "map", 1000);
    throttle.Admit(kBadWindowOnMap, "map", 1100);
    throttle.Admit(kBadWindowOnMap, "map", 1200);
    EXPECT_TRUE(throttle.Overdue(1999).empty());
    const auto due = throttle.Overdue(2000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].description, "map");
    EXPECT_EQ(due[0].count, 2);
    // Told: nothing more is due, and the next one waits a second again.
    EXPECT_TRUE(throttle.Overdue(5000).empty());
    EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", 2500), std::nullopt);
}

TEST(ErrorThrottle, WhatIsStillHeldBackAtTheEndIsTold) {
    ErrorThrottle throttle;
    throttle.Admit(kBadWindowOnMap, "map", 1000);
    throttle.Admit(kBadWindowOnMap, "map", 1001);
    throttle.Admit(kBadWindowOnConfigure, "configure", 1002);
    const auto left = throttle.Remaining();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].count, 1);
    EXPECT_TRUE(throttle.Remaining().empty());
}

TEST(ErrorThrottle, TheClockWrappingAroundDoesNotSilenceAKind) {
    ErrorThrottle throttle;
    EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", 0xFFFFFF00u), 0);
    EXPECT_EQ(throttle.Admit(kBadWindowOnMap, "map", 0x00000400u), 0);
}

}  // namespace
