// A file's contents as they are now, in a memory file of this process's own
// that no change to the file reaches.
#pragma once

// The copy's descriptor (close-on-exec), or -1 with errno when the file
// cannot be read or the copy made. executable: the copy may be started as
// a program.
int CopyIntoMemory(const char* path, bool executable);
