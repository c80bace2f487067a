// The window core's records of classes and windows, found by handle. Private
// to the window core's files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/user/window_text.h"
#include "platform/user.h"

namespace platform {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int windowExtra = 0;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
};

// Space between the window rectangle and the client area.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Window {
    HWND handle;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;   // WS_VISIBLE in it is the window's visibility
    DWORD exStyle = 0;
    HINSTANCE instance;
    HWND parent;       // child windows only
    HWND owner;        // top-level windows only
    WORD id = 0;
    WindowText text;   // wiped as it is replaced and when the window goes
    Rect bounds;       // window rectangle: parent's client coordinates, screen for top-level
    Size placedFor;    // top-level: the primary monitor's size when bounds were last set
    Insets frame;
    std::vector<HWND> children;  // creation order
    std::vector<BYTE> extra;     // the class's extra window bytes
    NativeWindow native = 0;
    WindowRole role = WindowRole::Managed;
    bool desktop = false;
    bool foreign = false;  // stands for another program's window: native is its window
    bool destroying = false;
    bool nativeLost = false;  // another program destroyed native; a new one is due
    bool sizeSent = false;
    // Painting: the update area is a rectangle in client coordinates.
    bool needsPaint = false;
    bool needsErase = false;
    bool needsFrame = false;
    bool shownActive = false;
    unsigned paintsBegun = 0;
    Rect update;
    std::optional<Rect> paintArea;  // client coordinates, from BeginPaint to EndPaint
};

// The native window of a top-level window, new or in place of one that
// another program destroyed; it starts hidden. False when the backend made none.
bool CreateNative(Window& w, const char* title);

// The live window of handle (the desktop included), else nullptr.
Window* LookupWindow(HWND window);
HWND AddWindow(std::unique_ptr<Window> window);
void RemoveWindow(HWND window);
// The record that stands for another program's window native, made on first
// use and kept until the reset; empty for 0.
HWND ForeignWindowFor(NativeWindow native);
// Top-level windows in creation order; the desktop is not among them.
const std::vector<HWND>& TopLevelWindows();
int LiveWindowCount();  // the desktop not counted
void ResetWindowStore();

// Front to back: windows above the saver, the saver, then ordinary windows,
// each group most recently raised first.
std::vector<HWND> TopLevelsFrontToBack();
void RaiseTopLevel(HWND window);

inline bool IsChildWindow(const Window& w) { return (w.style & WS_CHILD) != 0; }
// The desktop and the windows of other programs: handles the program may
// hold and name as owner, but not show, move, paint, activate or destroy.
inline bool IsStandIn(const Window& w) { return w.desktop || w.foreign; }
inline bool IsShown(const Window& w) { return (w.style & WS_VISIBLE) != 0; }
inline bool IsDisabled(const Window& w) { return (w.style & WS_DISABLED) != 0; }
// True when window is ancestor itself or lies below it.
bool IsSelfOrDescendant(HWND ancestor, HWND window);
// Shown, and every ancestor shown.
bool IsReallyVisible(HWND window);
// Neither the window nor an ancestor is disabled.
bool AcceptsInput(HWND window);

// Geometry. Client coordinates have (0, 0) at the client area's top left.
Size ClientSize(const Window& w);
Point ClientOriginOnScreen(const Window& w);
Point ClientOriginInNative(const Window& w);
// The screen as the backend last told it; ForgetScreen when it changes.
const ScreenLayout& ScreenNow();
Size ScreenSizeNow();  // the primary monitor: the platform's screen
void ForgetScreen();

// The class registry.
std::shared_ptr<const WindowClass> FindClass(const char* name, HINSTANCE instance);
void ResetClasses();
bool SameName(const char* a, const char* b);  // without regard to ASCII case

}  // namespace platform
