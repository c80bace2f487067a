// The module-wide state, declared in saver_state.h.
#include "state/saver_state.h"

#include <cstring>

HINSTANCE hInstance;
char appSection[40];
UINT helpMessage;
HOOKPROC filterHookProc;
HHOOK previousFilterHook;
HWND saverWindow;

WORD cursorBaselineSet;
POINT cursorBaseline;
WORD unlockInProgress;

// Only forgets the handles: it destroys no window and removes no hook, so those have to be taken
// down before the call, while their handles are still known.
void ResetSaverState() {
    hInstance = HINSTANCE();
    std::memset(appSection, 0, sizeof appSection);
    helpMessage = 0;
    filterHookProc = nullptr;
    previousFilterHook = nullptr;
    saverWindow = HWND();
    cursorBaselineSet = 0;
    cursorBaseline = POINT{};
    unlockInProgress = 0;
}
