// The mark that a saver runs for this user on this display. Every running
// saver holds a shared record lock on one file; a saver that starts first
// asks for the exclusive lock, which it gets only when no other saver holds
// the mark. The kernel drops a process's locks when
// it ends, however it ends, so the mark never outlives its copy.
#pragma once

#include <string>
#include <string_view>

namespace x11 {

// The display name as part of a file name, one for every spelling of a
// display: the screen number dropped, "unix" and "localhost" taken as the
// local host they name (":1", ":1.0", "unix:1" and "localhost:1" are one
// display), and every character outside [A-Za-z0-9._-] turned into '_'.
std::string LockNameForDisplay(std::string_view displayName);

// True when path is a directory (not a link to one) owned by this user that
// no one else may write to; otherwise false, with the reason in *error.
bool IsPrivateDirectory(const std::string& path, std::string* error);

// Where the lock lives: $XDG_RUNTIME_DIR when it is set and private, else
// /tmp/scurrimps-<uid>, created 0700 when missing. Empty, with the reason in
// *error, when neither can be used.
std::string InstanceLockDirectory(std::string* error);

struct InstanceMark {
    bool held = false;              // this process holds the mark from now on
    bool previousInstance = false;  // another copy held it already
    std::string error;              // why the mark could not be taken
};

// Takes the mark on the lock file at path and keeps it until the process ends.
InstanceMark HoldInstanceMark(const std::string& path);

}  // namespace x11
