// The host of a lock: what the saver asks, once it is a lock, of the process
// that holds the screen for it, apart from the display. A lock's module is
// started again by its holder after a crash, and the wrong attempts carry
// over through the host, so that a restart never shortens the wait; the
// process is guarded once it holds a password. Runs that hold nothing (the
// headless backend, the settings dialog, embedded mode) have no host, and
// then the saver's requests do nothing.
#pragma once

#include <cstdint>

namespace platform {

class LockHost {
public:
    virtual ~LockHost() = default;
    // The saver has become a lock: from now on the process is not to be
    // ended from its terminal, nor read by a debugger or a core dump, and
    // what its dialogs will need is loaded now.
    virtual void GuardLockedProcess() = 0;
    // A wrong password, the count-th of this lock: a host that restarts the
    // module keeps the count.
    virtual void WrongAttemptRecorded(unsigned /*count*/) {}
    // The wrong attempts of an earlier run of this lock's module, and how
    // long ago the last one was; false when there was none.
    virtual bool CarriedWrongAttempts(unsigned* /*count*/, std::uint32_t* /*sinceMs*/) { return false; }
};

// The host of this process's lock, set once at start; nullptr: none.
void SetLockHost(LockHost* host);
LockHost* CurrentLockHost();

}  // namespace platform
