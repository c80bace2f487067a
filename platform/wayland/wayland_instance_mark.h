// The mark that a saver runs for this user on this compositor. The
// compositor is known by what its socket says of its process (its id and
// the time it started), not by the name WAYLAND_DISPLAY gives it; a saver
// holds a write lock on a file named after it in the user's private runtime
// directory while it lives, and the kernel drops the lock when it ends,
// however it ends.
#pragma once

#include <string>

namespace wayland {

struct CompositorMark {
    bool previousInstance = false;  // a running copy holds it for this compositor
    std::string error;              // why the mark could not be taken
};

// Takes the mark in directory for the compositor named identity and keeps it
// until the process ends; an empty identity (the compositor is not known)
// takes none: in doubt there is no previous copy.
CompositorMark HoldCompositorMark(const std::string& directory, const std::string& identity);

}  // namespace wayland
