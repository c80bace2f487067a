#include "shell/saver_main.h"

HINSTANCE hInstance;
char appSection[40];
UINT helpMessage;
HOOKPROC filterHookProc;
HHOOK previousFilterHook;
HWND saverWindow;
