// The module-wide values of the entry routine, declared in saver_main.h.
#include "shell/saver_main.h"

HINSTANCE hInstance;
char appSection[40];
UINT helpMessage;
HOOKPROC filterHookProc;
HHOOK previousFilterHook;
HWND saverWindow;
