// The host of a lock, for the tests: the headless backend holds nothing, so
// a test that looks at what a lock asks of its process sets this one up. It
// records the guard and each wrong attempt, and hands back the attempts that
// a test says an earlier run of the module left. Installed for its lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/lock_host.h"

class RecordingLockHost final : public platform::LockHost {
public:
    RecordingLockHost() { platform::SetLockHost(this); }
    ~RecordingLockHost() override { platform::SetLockHost(nullptr); }
    RecordingLockHost(const RecordingLockHost&) = delete;
    RecordingLockHost& operator=(const RecordingLockHost&) = delete;

    void GuardLockedProcess() override { guarded = true; }
    void WrongAttemptRecorded(unsigned count) override { recorded.push_back(count); }
    bool CarriedWrongAttempts(unsigned* count, std::uint32_t* sinceMs) override {
        if (carried == 0) return false;
        *count = carried;
        *sinceMs = carriedSinceMs;
        return true;
    }

    bool guarded = false;
    std::vector<unsigned> recorded;
    unsigned carried = 0;
    std::uint32_t carriedSinceMs = 0;
};
