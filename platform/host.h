// What the saver may ask of the host beyond the platform it was written for.
#pragma once

#include "platform/types.h"

// True while the keyboard and pointer are held for the saver window, so that
// no input reaches other programs.
BOOL HostInputLocked(HWND saver);

// Tells the host that the saver window is up and, when protected, holds the
// input, so that the desktop's idle machinery can go on: the display's own
// blanking is reset, and a locker waiting for the lock before suspend is
// told that the screen is held.
void HostSaverShown(HWND saver);

// The process hardening, called once the saver is a lock. A closed terminal, Ctrl+C and Ctrl+\ no
// longer end the process (a plain kill still does), it writes no core dump,
// and other processes of the user can neither trace it nor read its memory.
void HostHardenProcess();

// A wrong password, the count-th since the lock began. A host that runs the
// saver in a process of its own keeps the count, so that starting that
// process again never shortens the wait before the next attempt.
void HostWrongAttempt(WORD count);
// The wrong attempts that an earlier process of this same lock had seen, and
// how many milliseconds ago the last of them was; false when there were none.
BOOL HostCarriedWrongAttempts(WORD* count, DWORD* sinceLast);

// The value of key in section of a profile file, but only from a file read
// whole that holds the key: false, with *value and buffer untouched, when the
// file is missing, unreadable, not a regular file or larger than what is
// read, when the key is missing, and for the number when its value is not
// decimal digits alone. A number too large for 16 bits reads as 65535, so
// that it never wraps round to 0.
BOOL HostReadWholeProfileInt(LPCSTR section, LPCSTR key, LPCSTR file, UINT* value);
BOOL HostReadWholeProfileString(LPCSTR section, LPCSTR key, LPSTR buffer, int capacity, LPCSTR file);

// Whether a profile file can be read whole now: true when it is, and when it
// does not exist (its values are the defaults then); false when it exists but
// cannot be opened or read, is not a regular file or is larger than what is
// read.
BOOL HostProfileReadable(LPCSTR file);

// Where a profile file is and whether it can be read whole, for a message on
// the terminal: text gets its full path (UTF-8, as the system names it) and,
// when it is there but cannot be read whole, ": " and why ("it is a
// directory"). text is empty when no configuration folder is known.
enum HostProfileState { HOST_PROFILE_READABLE, HOST_PROFILE_MISSING, HOST_PROFILE_UNREADABLE };
HostProfileState HostDescribeProfile(LPCSTR file, LPSTR text, int capacity);

// True while Caps Lock is on, where the host tells; false where it does not.
BOOL HostCapsLockOn();

// Posts message to window (wParam 0, lParam fd) once, as soon as descriptor
// fd has something to read or its other end is closed, so that a dialog can
// wait for another process without the loop ever sleeping less. One watch per
// descriptor; a new one replaces the old. False when fd is negative.
BOOL HostPostWhenReadable(int fd, HWND window, UINT message);
void HostStopWatching(int fd);

// Asked when another program has destroyed the saver window's screen window:
// true puts up a new one in its place, taking the input again; false, or no
// keeper, destroys the saver window as if it were closed.
using SaverWindowKeeper = BOOL (*)();
void HostKeepSaverWindowWhen(SaverWindowKeeper keeper);
