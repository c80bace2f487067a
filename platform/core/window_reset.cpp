// A fresh start of the window core, for the headless backend's Reset.
#include <vector>

#include "platform/core/window_core.h"
#include "platform/core/window_internal.h"
#include "platform/core/window_store.h"

namespace platform {
namespace {

std::vector<void (*)()>& ResetFunctions() {
    // Built on first use, so AtCoreReset may be called during another file's static
    // initialisation.
    static std::vector<void (*)()> functions;
    return functions;
}

}  // namespace

void AtCoreReset(void (*forget)()) {
    if (forget == nullptr) return;
    for (auto f : ResetFunctions())
        if (f == forget) return;
    ResetFunctions().push_back(forget);
}

void ResetWindowCore() {
    // Runs before the store is reset, which would empty the list of handles walked here.
    for (HWND h : TopLevelWindows())
        if (NativeWindow native = NativeOf(h)) CurrentBackend().DestroyWindow(native);
    ResetWindowStore();
    ResetClasses();
    ResetFocusState();
    ResetMessages();
    ResetRegisteredMessages();
    ResetInput();
    ResetTimers();
    ResetHooks();
    ResetCursor();
    // Works on a copy, so a function that registers another does not invalidate the iteration; the
    // newcomer waits for the next reset.
    std::vector<void (*)()> functions = ResetFunctions();
    for (auto forget : functions) forget();
}

}  // namespace platform
