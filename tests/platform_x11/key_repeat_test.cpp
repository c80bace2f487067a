// gtest before Xlib, whose macros would rename gtest's own names
#include <gtest/gtest.h>

#include <string>

#include "platform/x11/x11_key_repeat.h"

namespace {

// A held key without detectable repeat: a release and a press with one time
// stamp. Any other pair is two real key strokes.
struct RepeatCase {
    const char* name;
    int nextType;
    unsigned nextKeycode;
    Time nextTime;
    bool repeat;
};

const RepeatCase kRepeatCases[] = {
    {"press of the same key at the same time", KeyPress, 38, 5000, true},
    {"press of the same key later", KeyPress, 38, 5001, false},
    {"press of another key at the same time", KeyPress, 39, 5000, false},
    {"another release at the same time", KeyRelease, 38, 5000, false},
    {"motion at the same time", MotionNotify, 38, 5000, false},
};

class RepeatPairTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatPairTest, OnlyAPressOfTheSameKeyAtTheSameTimeIsARepeat) {
    const RepeatCase& c = GetParam();
    XEvent release{};
    release.xkey.type = KeyRelease;
    release.xkey.keycode = 38;
    release.xkey.time = 5000;
    XEvent next{};
    next.type = c.nextType;
    if (c.nextType == KeyPress || c.nextType == KeyRelease) {
        next.xkey.keycode = c.nextKeycode;
        next.xkey.time = c.nextTime;
    } else {
        next.xmotion.time = c.nextTime;
    }
    EXPECT_EQ(x11::IsRepeatPair(release.xkey, next), c.repeat);
}

// The case's own words, as the test's name.
std::string NameOf(const ::testing::TestParamInfo<RepeatCase>& param) {
    std::string name = param.param.name;
    for (char& c : name) {
        if (c == ' ' || c == ',') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, RepeatPairTest, ::testing::ValuesIn(kRepeatCases), NameOf);

}  // namespace
