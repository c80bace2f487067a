/*
 * Takes one copy of the X authority file into memory and lends it to Xlib by pointing the
 * environment variable at it around a single XOpenDisplay. The descriptor copy_ links the two
 * steps: until Keep has filled it, OpenDisplay opens the display in the ordinary way.
 */
#include "holder/kept_authority.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "holder/memory_file.h"

namespace {

std::optional<std::string> AuthorityFile() {
    if (const char* named = std::getenv(kAuthorityVariable)) return std::string(named);
    if (const char* home = std::getenv("HOME")) return std::string(home) + "/.Xauthority";
    return std::nullopt;
}

}  // namespace

KeptAuthority::~KeptAuthority() {
    if (copy_ >= 0) close(copy_);
}

void KeptAuthority::Keep() {
    // A second call leaves the first copy in place, so no descriptor leaks and a file changed
    // since is not taken in.
    if (copy_ >= 0) return;
    if (const std::optional<std::string> file = AuthorityFile()) copy_ = CopyIntoMemory(file->c_str(), false);
}

// Xlib reads the file that the variable names at each opening; it is
// pointed at the copy for this one alone.
Display* KeptAuthority::OpenDisplay() const {
    if (copy_ < 0) return XOpenDisplay(nullptr);
    const char* named = std::getenv(kAuthorityVariable);
    // Copied into a string because setenv may overwrite or free what getenv pointed to; nullopt
    // keeps "unset" apart from "set but empty" for the restore.
    const std::optional<std::string> before = named != nullptr ? std::optional<std::string>(named) : std::nullopt;
    setenv(kAuthorityVariable, CopyPath().c_str(), 1);
    Display* display = XOpenDisplay(nullptr);
    if (before) {
        setenv(kAuthorityVariable, before->c_str(), 1);
    } else {
        unsetenv(kAuthorityVariable);
    }
    return display;
}
