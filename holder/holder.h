// The holder of a protected saver: the process that was started, which
// covers the screen, holds the keyboard and pointer and defends its window,
// and runs the module (colony, dialogs, password) in a process beside it
// that it starts again whenever that process ends without the right
// password. Start reading at RunHolder in holder.cpp. What it hands each
// module is in platform/hold/hold_protocol.h.
#pragma once

#include <X11/Xlib.h>

struct HolderStart {
    // Marks this lock as the display's running saver; true when another one
    // already was.
    bool (*anotherSaverRuns)(Display* display) = nullptr;
    // The settings file in a sealed descriptor (hold::SealSettingsFile); -1
    // when it cannot be read whole.
    int (*sealSettings)() = nullptr;
    // The lines for stderr when there is no display, and when the settings
    // cannot be read whole: the same as every other mode writes.
    void (*sayNoDisplay)() = nullptr;
    void (*saySettingsUnreadable)() = nullptr;
    // The login lock (--lock): opened by the login password, a lock whatever
    // control.ini says or whether it can be read, and never given up for
    // another saver. Its modules are started with --lock too.
    bool loginLock = false;
};

// Runs the lock on $DISPLAY until its module says the right password was
// given (0); 0 at once when another saver runs (not for the login lock); 1
// without a display; 2, without locking, when the settings cannot be read
// whole (not for the login lock) or the input cannot be taken, as a saver
// that cannot lock.
int RunHolder(const HolderStart& start);
