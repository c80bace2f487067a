// What the lock read from control.ini when the saver started. The lock reads
// the file afresh whenever it asks; when the file cannot be read whole
// (missing, unreadable, not a regular file, too large) or does not hold the
// value, what it read at start stands, so that taking the file away, or an
// editor that empties it before it writes, never opens the lock.
#pragma once

#include "platform/types.h"

// Whether control.ini can be read whole at start, or is missing (the
// defaults then). A saver that cannot tell whether it is to lock does not
// start: it would look like a lock that any key ends. The login lock locks
// whatever the file is: always true.
BOOL LockSettingsReadable();

// Keeps the protection (as LoadSettings read it) and the stored password, and
// starts the run without wrong attempts; a protected saver has its process
// guarded from here on.
void RememberLockSettings();

// "PWProtected" as control.ini says it now when it is a number there, else as
// it said at start: only a number 0 turns the protection off. Always true for the login lock.
BOOL ProtectionStillOn();

// The stored password as control.ini holds it now, or as it held it at start
// when the file holds none (the key missing or empty).
void ReadStoredPassword(LPSTR buffer, int capacity);
