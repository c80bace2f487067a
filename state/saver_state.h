// The module-wide state that every part of the saver shares: the values that
// the entry routine sets up for all of them, and those of the saver window's
// default handling. Defined in saver_state.cpp.
#pragma once

#include "platform/types.h"

// Set by SaverMain before any window or dialog exists.
extern HINSTANCE hInstance;
extern char appSection[40];     // the program's own control.ini section
extern UINT helpMessage;        // the registered help request, 0 if none
extern HOOKPROC filterHookProc;
extern HHOOK previousFilterHook;
extern HWND saverWindow;        // the full-screen saver window; 0 in configuration mode

// The default handling's movement test and password gate.
extern WORD cursorBaselineSet;
extern POINT cursorBaseline;
extern WORD unlockInProgress;

// Puts every value above back to its value at program start.
void ResetSaverState();
