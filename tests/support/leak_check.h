// The leak check of the tests: the platform's live objects against a count
// taken before, every kind of object, so that a failure names what was left
// and a new kind of object is checked everywhere at once.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

// Success when every kind of object is as many as in before and no handle
// was deleted twice since.
inline ::testing::AssertionResult NothingLeftSince(const headless::ObjectCounts& before) {
    const headless::ObjectCounts now = headless::Counts();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool left = false;
    auto compare = [&](const char* kind, int was, int is) {
        if (was == is) return;
        if (!left) result = ::testing::AssertionFailure();
        left = true;
        result << kind << " " << was << " before, " << is << " now; ";
    };
    compare("bitmaps", before.bitmaps, now.bitmaps);
    compare("brushes", before.brushes, now.brushes);
    compare("fonts", before.fonts, now.fonts);
    compare("memory contexts", before.memoryDCs, now.memoryDCs);
    compare("window contexts", before.windowDCs, now.windowDCs);
    compare("global blocks", before.globalBlocks, now.globalBlocks);
    compare("windows", before.windows, now.windows);
    compare("timers", before.timers, now.timers);
    compare("procedure instances", before.procInstances, now.procInstances);
    compare("hooks", before.hooks, now.hooks);
    compare("deletions of handles already gone", before.invalidDeletes, now.invalidDeletes);
    return result;
}

// Success when no object of any kind is alive and no handle was deleted twice
// since the platform started afresh.
inline ::testing::AssertionResult NothingLeft() { return NothingLeftSince(headless::ObjectCounts{}); }
