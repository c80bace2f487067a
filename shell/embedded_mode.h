// Embedded mode: the colony of the saver window, in a window that a screen-saver
// framework gives. The backend makes the saver window a child of that window;
// the platform's screen is then the framework's window.
#pragma once

#include "platform/types.h"

// Runs the embedded-mode window until it is destroyed (0), or 1 when it cannot
// be made. It draws that many ziks (DEFAULT_ZIKS when ziks is 0), whatever
// control.ini says.
int RunEmbeddedMode(HINSTANCE instance, int ziks);
// The embedded-mode window's procedure.
LRESULT EMBEDDEDMODEPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
