// Embedded mode's start on the X11 backend.
#pragma once

#include "platform/x11/x11_backend.h"
#include "shell/host_options.h"

// From now on SIGTERM and SIGINT end the process at once with code 0, as a
// framework that stops its saver expects.
void EndOnSignalsAtOnce();
// Puts the saver into the window that options or XSCREENSAVER_WINDOW name
// (else the root) and runs it; the exit code. No mark of a running copy: a
// framework may run one saver per monitor, beside a saver of the user's own.
int RunInGivenWindow(x11::X11Backend& backend, const HostOptions& options);
