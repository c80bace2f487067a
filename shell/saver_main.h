// The entry routine and the run modes: the saver window or the configuration
// dialog, chosen by the command line.
#pragma once

#include "platform/types.h"

// Exit code of a saver that does not lock: protected, it could not take the
// keyboard and pointer, or it cannot tell from control.ini whether it is to,
// or its stack limit is too small for it.
constexpr int EXIT_CANNOT_LOCK = 2;

// True when the command line asks for the saver rather than the settings.
BOOL IsSaverCommandLine(LPCSTR commandLine);
// True when control.ini makes the saver a lock, read as the saver reads it
// when it starts.
BOOL SaverStartsAsLock(HINSTANCE instance);
int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance);
// Registers the saver window's class with the given procedure and makes the
// window (saverWindow) over the whole screen.
BOOL CreateSaverClassWindow(WNDPROC procedure);
// Until WM_QUIT; its wParam is the result.
int RunMessageLoop();
WORD RunConfigureDialog(HINSTANCE instance, BOOL ownedByActiveWindow);
BOOL RegisterDialogExtras(HINSTANCE instance);
