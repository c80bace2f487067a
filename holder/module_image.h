// The program as the holder starts its modules from: a copy in memory that
// this user may execute but not read. The kernel starts a program that its
// user cannot read as not dumpable, so a module is closed to the user's
// other processes (tracing, reading its memory, taking its descriptors, the
// channel among them) from its first instruction, not only once it has
// sealed itself. Root reads any file: its modules are dumpable until then,
// and root can trace anything anyway.
#pragma once

// The copy's descriptor (close-on-exec), or -1 with errno when it cannot
// be made.
int MakeModuleImage();
