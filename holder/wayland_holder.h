// The holder of a protected saver on Wayland: the process that was started,
// which holds the compositor's lock, covers every output and takes the
// seat's input, and runs the module (colony, dialogs, password) in a
// process beside it that draws into memory it shares with the holder. The
// module is started again whenever it ends without the right password; the
// session stays locked and covered meanwhile. Start reading at
// RunWaylandHolder in wayland_holder.cpp.
#pragma once

#include <string>

struct WaylandHolderStart {
    // Marks this lock as the compositor's running saver; true when another
    // one already was.
    bool (*anotherSaverRuns)(const std::string& compositorIdentity) = nullptr;
    // The settings file in a sealed descriptor; -1 when it cannot be read whole.
    int (*sealSettings)() = nullptr;
    // Once the compositor has said the session is locked and every output
    // is covered (where a command waiting in the background is told).
    void (*locked)() = nullptr;
    // The login lock (--lock): as HolderStart's.
    bool loginLock = false;
};

// Runs the lock on $WAYLAND_DISPLAY until its module says the right
// password was given (0); 0 at once when another saver runs (not for the
// login lock); 1 without a compositor; 2, without locking, when the
// settings cannot be read whole (not for the login lock) or the compositor
// offers no lock or refuses it; 3 when the connection is lost.
int RunWaylandHolder(const WaylandHolderStart& start);
