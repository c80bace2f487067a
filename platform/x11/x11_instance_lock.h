// The mark that a saver runs for this user on this X server, decided by what
// the server itself says, whatever name reached it (":1", "unix:1",
// "localhost:1" through a forward to another server, ...).
//
// A running saver owns the selection _SCURRIMPS_SAVER_<uid> with a window
// whose _SCURRIMPS_SAVER_MARK property holds a token: the name of a file of
// its own in the user's private runtime directory, which it keeps locked
// while it lives. A copy that starts is not the first only when the
// selection's owner names such a file and another process holds it locked;
// no owner, a malformed token, a missing or unlocked file mean no previous
// copy, and the new one takes the selection over. The server is grabbed
// meanwhile, so that two copies starting together cannot both find
// themselves first. The kernel drops a process's file locks, and the server
// its selections, when it ends, however it ends.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace x11 {

// True when path is a directory (not a link to one) owned by this user that
// no one else may write to; otherwise false, with the reason in *error.
bool IsPrivateDirectory(const std::string& path, std::string* error);

// Where the mark files live: $XDG_RUNTIME_DIR when it is set and private,
// else /tmp/scurrimps-<uid>, created 0700 when missing. Empty, with the
// reason in *error, when neither can be used.
std::string InstanceLockDirectory(std::string* error);

// A token as marks are made: 32 lower-case hexadecimal digits.
bool IsMarkToken(std::string_view text);

// A mark file of this process in directory, named by a fresh random token
// and held locked until the process ends; token is empty, with the reason in
// error, when it could not be made. Mark files left by copies that have
// ended are removed on the way.
struct MarkFile {
    std::string token;
    std::string error;
};
MarkFile HoldMarkFile(const std::string& directory);

// True when token names a mark file in directory, of this user, that another
// open of it holds locked: a copy that is running.
bool MarkFileHeld(const std::string& directory, std::string_view token);

struct InstanceMark {
    bool held = false;              // this process holds the mark from now on
    bool previousInstance = false;  // a running copy holds it on this server
    std::string error;              // why the mark could not be taken
};

// Asks display's server whether a copy runs there, and when none does, takes
// the mark for this process until it ends.
InstanceMark HoldInstanceMark(Display* display, const std::string& directory);

}  // namespace x11
