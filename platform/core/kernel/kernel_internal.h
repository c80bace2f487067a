// The KERNEL part of the core: handles, memory, modules and files, file by file:
//   handle_table       the 16-bit handle of every object, never reused early
//   object_registry    the objects of one handle kind, found by handle
//   memory             global memory blocks
//   module, module_registry   registered modules and their instances
//   resources          strings, bitmaps and dialog templates of the modules
//   kernel_strings     lstrlen, lstrcmpi, AnsiUpper, wsprintf; letter case
//   charset            Windows-1252 and its UTF-8 conversions
//   profile, profile_text, profile_file   the INI reader and writer
//   config_dir         where control.ini lives
//   faults             operations that tests make fail on purpose
//   kernel_reset       a fresh start for all of the above
//
// This header is what the KERNEL part tells the rest of the core and the
// backends. Not for the saver's own code.
#pragma once

#include "platform/core/kernel/charset.h"
#include "platform/core/kernel/faults.h"
#include "platform/core/kernel/handle_table.h"
#include "platform/core/kernel/kernel_strings.h"
#include "platform/core/kernel/module_registry.h"
#include "platform/core/kernel/object_registry.h"
#include "platform/core/kernel/profile.h"
#include "platform/core/kernel/resources.h"

namespace platform {

// Global memory blocks still allocated.
int LiveGlobalBlocks();

// Frees calls (DeleteObject, DeleteDC, GlobalFree) on handles that named no
// live object: already deleted, never made, empty.
void NoteInvalidDelete();
int InvalidDeleteCount();

// Within the part: each file's own fresh start.
void ResetGlobalMemory();
void ResetModules();
void ResetBitmapOverrides();

// Frees every memory block, forgets the registered modules and the overrides
// of bitmap resources, empties the handle table and disarms every fault. Part
// of ResetCore, after the other parts have let go of their objects.
void ResetKernel();

}  // namespace platform
