// Memory, the initialisation files, strings, resources and modules.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

// Global memory.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);  // empty on success

// Initialisation files. A bare file name such as "control.ini" means that file
// in the program's configuration directory.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int capacity, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Host addition: the full name of an initialisation file, for messages that
// name it, in Windows-1252 (a character it lacks shows as '?'); the bare name
// when there is no configuration directory. Result the length copied.
int GetProfileFileName(LPCSTR file, LPSTR buffer, int capacity);

// Strings, in the platform's character set (Windows-1252).
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int capacity);
int lstrlen(LPCSTR text);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiUpper(LPSTR text);
// Formats one 16-bit value with "%d" or "%u" (other text copied); result the length.
int wsprintf(LPSTR buffer, LPCSTR format, int value);

// Modules.
HINSTANCE GetModuleHandle(LPCSTR moduleName);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName);
