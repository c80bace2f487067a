// A fresh start of the KERNEL part, for ResetCore.
#include "platform/core/kernel/kernel_internal.h"

namespace platform {
namespace {

int invalidDeletes = 0;

}  // namespace

void NoteInvalidDelete() { ++invalidDeletes; }
int InvalidDeleteCount() { return invalidDeletes; }

void ResetKernel() {
    ResetGlobalMemory();
    ResetModules();
    ResetBitmapOverrides();
    Handles().Clear();
    ClearFaults();
    invalidDeletes = 0;
}

}  // namespace platform
