// The time a module has to read its input, by its values: 3 s from the
// input, and input that came during the first 5 s after the start counted
// from the end of those 5 s.
#include <gtest/gtest.h>

#include <cstdint>

#include "holder/answer_time.h"

namespace {

struct Case {
    const char* what;
    std::uint32_t startedAt, unreadSince, now;
    bool overdue;
};

TEST(AnswerTime, AHungModuleIsReplacedAtThreeSecondsAndALateOneIsNot) {
    const Case cases[] = {
        {"running, input unread for 2.999 s", 0, 10000, 12999, false},
        {"running, input unread for 3 s: hung", 0, 10000, 13000, true},
        {"running, long unread", 0, 10000, 60000, true},
        {"input at start, 7.999 s after it", 0, 0, 7999, false},
        {"input at start, 8 s after it: hung", 0, 0, 8000, true},
        {"input in the grace, read a little late after it", 0, 4000, 7900, false},
        {"input in the grace, unread 3 s past its end", 0, 4000, 8000, true},
        {"input just after the grace, unread 2.999 s", 0, 5001, 8000, false},
        {"input just after the grace, unread 3 s: hung", 0, 5001, 8001, true},
        {"the clock wrapped since the start", 0xFFFFF000u, 0xFFFFF000u + 6000, 0xFFFFF000u + 8999, false},
        {"the clock wrapped, 3 s after the input", 0xFFFFF000u, 0xFFFFF000u + 6000, 0xFFFFF000u + 9000, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnswerOverdue(c.startedAt, c.unreadSince, c.now), c.overdue) << c.what;
    }
}

}  // namespace
