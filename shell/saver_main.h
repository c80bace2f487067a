// The entry routine and the run modes: the saver window or the configuration
// dialog, chosen by the command line.
#pragma once

#include "platform/types.h"

// True when the command line asks for the saver rather than the settings.
BOOL IsSaverCommandLine(LPCSTR commandLine);
int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance);
WORD RunConfigureDialog(HINSTANCE instance, BOOL ownedByActiveWindow);
BOOL RegisterDialogExtras(HINSTANCE instance);
