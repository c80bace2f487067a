// Windows, messages, timers, hooks, the cursor and dialogs: the part of the
// platform that the saver's window and dialog procedures talk to.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

struct CREATESTRUCT {
    LPARAM lpCreateParams = 0;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    std::int16_t cy = 0;
    std::int16_t cx = 0;
    std::int16_t y = 0;
    std::int16_t x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase = false;
    RECT rcPaint;
};

// Window classes and windows.
BOOL RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPARAM createParams);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPARAM createParams);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
void GetWindowRect(HWND window, RECT* rect);   // screen coordinates
void GetClientRect(HWND window, RECT* rect);   // left and top 0
void ClientToScreen(HWND window, POINT* point);
void ScreenToClient(HWND window, POINT* point);
void SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR buffer, int capacity);
int GetWindowTextLength(HWND window);
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);
WORD GetWindowWord(HWND window, int index);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
HWND GetDesktopWindow();
BOOL EnableWindow(HWND window, BOOL enable);  // result: was it disabled before
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);                   // result: the window that had it
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND SetCapture(HWND window);
void ReleaseCapture();
HWND WindowFromPoint(POINT screenPoint);
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);
void UpdateWindow(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);
// A window's context; USER tells GDI where the window draws.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetSystemMetrics(int index);

// Messages.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
UINT RegisterWindowMessage(LPCSTR name);  // 0xC000 to 0xFFFF, 0 on failure
short GetKeyState(int virtualKey);        // high bit set while the key is down

// Timers.
UINT SetTimer(HWND window, UINT id, UINT elapseMs, void* callbackMustBeNull);
BOOL KillTimer(HWND window, UINT id);
DWORD GetTickCount();

// Message-filter hooks and procedure instances.
HHOOK SetWindowsHook(int hookId, HOOKPROC proc);
BOOL UnhookWindowsHook(int hookId, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* nextHook);
// Runs the installed message-filter hooks over msg for a modal loop of the
// given kind (MSGF_DIALOGBOX, ...); true when a hook consumed it.
BOOL CallMsgFilter(MSG* msg, int code);
WNDPROC MakeProcInstance(WNDPROC proc, HINSTANCE instance);
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE instance);
HOOKPROC MakeProcInstance(HOOKPROC proc, HINSTANCE instance);
void FreeProcInstance(WNDPROC proc);
void FreeProcInstance(DLGPROC proc);
void FreeProcInstance(HOOKPROC proc);

// The cursor.
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
int ShowCursor(BOOL show);
HCURSOR LoadCursor(HINSTANCE instance, WORD id);
constexpr WORD IDC_ARROW = 32512;

// Icons. LoadIcon with an empty instance gives a system icon (IDI_...).
HICON LoadIcon(HINSTANCE instance, WORD id);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);

// Dialogs. Templates are resources of the instance, named by number.
int DialogBox(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int capacity);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // result: the old state, -1 when absent
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// Message boxes and help.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The system beep; the sound type is not told apart.
void MessageBeep(UINT type);
BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data);
