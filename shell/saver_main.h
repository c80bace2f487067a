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

// True when the command line asks for the saver rather than the settings.
BOOL IsSaverCommandLine(LPCSTR commandLine);
int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance);
WORD RunConfigureDialog(HINSTANCE instance, BOOL ownedByActiveWindow);
BOOL RegisterDialogExtras(HINSTANCE instance);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);
