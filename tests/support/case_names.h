// Readable names for the cases of a parameterised suite, so that a failure
// log says which case failed.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// text as a test name: letters and digits kept, every other run of
// characters one '_'; "empty" for nothing at all.
inline std::string TestNameOf(std::string_view text) {
    std::string name;
    for (unsigned char c : text) {
        if (std::isalnum(c)) name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// Names each case by its own name member.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return TestNameOf(info.param.name);
    }
};

// Names each case by its place and what NameOf(case), a function of the
// suite, says of it: for cases that are their own description.
struct DescribedCase {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::to_string(info.index) + "_" + TestNameOf(NameOf(info.param));
    }
};
