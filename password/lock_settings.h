// What the lock read from control.ini when the saver started. The lock reads
// the file afresh whenever it asks; when the file cannot be read whole
// (missing, unreadable, not a regular file, too large), what it read at start
// stands, so that taking the file away never opens the lock.
#pragma once

#include "platform/types.h"

// Keeps the protection (as LoadSettings read it) and the stored password, and
// starts the run without wrong attempts; a protected saver has its process
// guarded from here on.
void RememberLockSettings();

// "PWProtected" as control.ini says it now, or as it said at start; always
// true for the login lock.
BOOL ProtectionStillOn();

// The stored password as control.ini holds it now, or as it held it at start.
void ReadStoredPassword(LPSTR buffer, int capacity);
