// The headless backend: a virtual screen, clock and cursor, scripted input,
// and a record of everything that reaches the screen. Unit tests and zikview
// run the saver's real code on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/module.h"
#include "platform/types.h"

namespace headless {

// Operations that a test can make fail, to show the saver's failure paths.
using Operation = platform::Fault;

// Starts a fresh platform on the headless backend: no windows, objects, timers
// or queued messages; clock 0; screen width x height; cursor at the centre.
// The module that the caller runs is registered anew and its instance handle
// returned.
HINSTANCE Reset(const ModuleDefinition& module, int screenWidth = 640, int screenHeight = 480);

// The directory in which control.ini and its kin are found.
void SetConfigDir(const std::string& directory);

// Failure injection: the nth call from now (1 = the next one) of op fails, and
// with every = true each call from then on.
void FailOperation(Operation op, int nth = 1, bool every = false);
void ClearFailures();

// The clock. Advancing it makes due timers' WM_TIMER messages available.
std::uint32_t Now();
void AdvanceClock(std::uint32_t ms);

// Input, delivered the next time the message loop asks the backend for events.
void QueueKey(int virtualKey, bool down, unsigned char ansiChar = 0, bool alt = false,
              bool shift = false, bool control = false);
void QueueKeyPress(int virtualKey, unsigned char ansiChar = 0);  // down then up
void QueueText(const std::string& win1252);                        // one press per character
void QueueMotion(int screenX, int screenY);
// True while queued input waits for the backend to deliver it.
bool InputPending();
void QueueButton(int button, bool down, int screenX, int screenY);
void QueueClick(int screenX, int screenY);                         // left down and up
void QueueFocus(HWND window, bool gained);
// A window manager resizing a top-level window to width x height.
void QueueResize(HWND topLevel, int width, int height);

// Called whenever a message loop would wait with nothing queued and no timer
// due. It may queue input or advance the clock; returning false (or having no
// handler) ends the innermost waiting loop with WM_QUIT, so a test never hangs.
void SetIdleHandler(std::function<bool()> handler);

// The same as a key press, for a character of any script: a key with no
// virtual key of its own (0xFF) carrying the character, and its Windows-1252
// code where it has one. One press per character of utf8.
void QueueCharacters(const std::string& utf8);

// How many times the platform beeped since Reset.
int Beeps();
// The host's Caps Lock, off after Reset.
void SetCapsLock(bool on);
// While the host watches a descriptor for the program, a loop with nothing
// to do waits up to ms of real time (10 s after Reset) for it before the idle
// handler runs: the virtual clock stands still meanwhile.
void SetDescriptorWait(int ms);

// What reached the screen.
struct Copy {
    HWND window;             // the top-level window drawn on
    int x = 0, y = 0;        // destination, window coordinates
    int width = 0, height = 0;
    HBITMAP source;          // bitmap selected in the source context
    int sourceX = 0, sourceY = 0;
};
const std::vector<Copy>& Copies();
void ClearCopies();

// The pixels of a top-level window as last drawn (0x00RRGGBB per pixel).
std::vector<std::uint32_t> WindowPixels(HWND window, int* width, int* height);

struct ShownMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type = 0;
};
const std::vector<ShownMessageBox>& MessageBoxes();
void ClearMessageBoxes();
// false (the default after Reset): MessageBox records the box and answers at
// once; true: it runs as a real modal box that the queued input answers.
void SetMessageBoxesInteractive(bool interactive);

// Live platform objects, for leak checks, and deletions of handles that were
// already gone (double deletes).
struct ObjectCounts {
    int bitmaps = 0;
    int brushes = 0;
    int fonts = 0;
    int memoryDCs = 0;
    int windowDCs = 0;
    int globalBlocks = 0;
    int windows = 0;
    int timers = 0;
    int procInstances = 0;
    int hooks = 0;
    int invalidDeletes = 0;
};
ObjectCounts Counts();

platform::Point CursorPos();
// How many times the core asked the backend where the cursor is now (a
// round trip on a display server).
int CursorQueries();

// Every byte that a window's record keeps of its text, the unused room after
// it too: what a wiped text must leave nothing of.
std::string WindowTextStorage(HWND window);

// Changes the parent in a window's record and nothing else, for the states
// the platform itself never makes (a child without its parent). The caller
// puts the old parent back before the windows go.
void SetParentRecord(HWND child, HWND parent);

// The host around the program, as Reset leaves it: no window manager (the
// core frames captioned windows itself), no active window of another program,
// and the keyboard and pointer held for the saver window.
// SetForeignActiveWindow names one by its native id (0: none); SetInputHeld
// (false) plays a host where another program holds the input.
void SetWindowManagerDecorates(bool decorates);
void SetForeignActiveWindow(platform::NativeWindow native);
void SetInputHeld(bool held);

// A host that alone places windows (a Wayland compositor), as Reset leaves
// it off: the drags by a self-drawn frame are handed to it, recorded here
// (the window's native id, the edges; 0 a move), and the core moves nothing.
struct HandedDrag {
    platform::NativeWindow window;
    int edges;
};
void SetHostPlacesWindows(bool places);
const std::vector<HandedDrag>& HandedDrags();

// The monitors, as a test wants them (Reset leaves one, the whole screen):
// the platform's screen is layout.primary, the saver covers layout.desktop.
// The core hears of the change as of one the server reports.
void SetScreenLayout(const platform::ScreenLayout& layout);

// WinHelp requests, in order, with the help engine's answer. Reset empties
// the record.
struct HelpRequest {
    HWND window;
    std::string file;
    UINT command = 0;
    DWORD data = 0;
    BOOL result = 0;
};
const std::vector<HelpRequest>& HelpRequests();

// Bitmap resources of the module as a test wants them: OverrideBitmapResource
// replaces (or adds) the image by that name, RemoveBitmapResource makes
// LoadBitmap find none. Reset forgets both.
void OverrideBitmapResource(const char* name, std::vector<std::uint8_t> dib);
void RemoveBitmapResource(const char* name);

}  // namespace headless
