/*
 * Keeps the protection flag and the stored password as they were at start, and answers later
 * questions from the file with those copies to fall back on. RememberLockSettings has to run
 * before ProtectionStillOn and ReadStoredPassword, which both rely on what it saved.
 */
#include "password/lock_settings.h"

#include <string.h>

#include <ctime>

#include "password/password_state.h"
#include "password/retry_delay.h"
#include "platform/host.h"
#include "platform/kernel.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

BOOL LockSettingsReadable() {
    // the login lock locks whatever the file is
    if (loginLock) return true;
    LoadSharedStrings();
    return HostProfileReadable(iniFileName);
}

void RememberLockSettings() {
    protectedAtStart = passwordProtected || loginLock ? 1 : 0;
    if (loginLock) lockedSince = std::time(nullptr);
    ForgetWrongAttempts();
    if (protectedAtStart) {
        TakeCarriedWrongAttempts();
        HostGuardLock();
    }
    GetPrivateProfileString(passwordSection, passwordKeyName, "", passwordAtStart, sizeof passwordAtStart,
                            iniFileName);
}

BOOL ProtectionStillOn() {
    // the login lock never asks control.ini
    if (loginLock) return true;
    // Preset with the value from start, which stands if the read below puts no number in its
    // place.
    UINT flag = protectedAtStart;
    HostReadWholeProfileInt(appSection, protectedKeyName, iniFileName, &flag);
    return flag != 0;
}

void ReadStoredPassword(LPSTR buffer, int capacity) {
    if (capacity <= 0) return;
    // An empty value from the file is accepted only if the password was empty at start too;
    // otherwise the copy below replaces it.
    if (HostReadWholeProfileString(passwordSection, passwordKeyName, buffer, capacity, iniFileName) &&
        (buffer[0] != '\0' || passwordAtStart[0] == '\0')) {
        return;
    }
    int length = lstrlen(passwordAtStart);
    // Cut to leave room for the terminator: a capacity of 8 takes at most 7 characters.
    if (length > capacity - 1) length = capacity - 1;
    memcpy(buffer, passwordAtStart, static_cast<size_t>(length));
    buffer[length] = '\0';
}
