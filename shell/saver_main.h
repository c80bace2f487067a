// The entry routine and the run modes: the saver window or the configuration
// dialog, chosen by the command line.
#pragma once

#include "platform/types.h"

// Module-wide values, set by SaverMain before any window or dialog exists.
extern HINSTANCE hInstance;
extern char appSection[40];     // the program's own control.ini section
extern UINT helpMessage;        // the registered help request, 0 if none
extern HOOKPROC filterHookProc;
extern HHOOK previousFilterHook;
extern HWND saverWindow;        // the full-screen saver window; 0 in configuration mode

int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance);
// Registers the saver window's class with the given procedure and makes the
// window (saverWindow) over the whole screen.
BOOL CreateSaverClassWindow(WNDPROC procedure);
// Until WM_QUIT; its wParam is the result.
int RunMessageLoop();
WORD RunConfigureDialog(HINSTANCE instance, BOOL ownedByActiveWindow);
BOOL RegisterDialogExtras(HINSTANCE instance);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);
