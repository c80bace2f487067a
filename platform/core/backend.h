// The display backend: everything the core needs from a real screen (X11) or
// from none at all (headless). The core keeps the platform's windows, messages
// and objects; a backend only shows top-level windows, draws into them, reads
// the clock and the cursor, and turns its own events into calls on an
// EventSink. What a lock asks of its process beyond the display is the
// lock's host's (lock_host.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using NativeWindow = std::uint32_t;  // 0: none

struct Point {
    int x = 0;
    int y = 0;
};
struct Size {
    int width = 0;
    int height = 0;
};
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

using Color = std::uint32_t;  // 0x00RRGGBB

// The screen as the platform counts it, in logical pixels of 96 dots per
// inch. The primary monitor is the platform's screen, its top-left corner at
// (0, 0); the desktop is all of the display, every monitor, in the same
// coordinates, so it may reach to the left of 0 or above it.
struct ScreenLayout {
    Size primary;
    Rect desktop;
    std::vector<Rect> monitors;  // the primary first
};

enum class WindowRole {
    Saver,        // covers the screen, above everything, input grabbed, no cursor
    OverSaver,    // a dialog above the saver window, taking input through its grabs
    Managed,      // an ordinary top-level window that the window manager decorates
};

struct WindowSpec {
    WindowRole role = WindowRole::Managed;
    Rect bounds;                      // outer rectangle, screen coordinates
    std::string title;                // UTF-8; also the X window name
    std::string className;            // e.g. "WindowsScreenSaverClass"
    NativeWindow transientFor = 0;    // owner, when there is one
    bool hideCursor = false;
    bool ownFrame = false;            // the core draws its frame and caption bar
    bool resizable = false;           // the user may change its size
};

// A monochrome picture that the core hands the backend for copying. id stays
// the same for the life of one bitmap and version changes whenever its bits
// change, so a backend may keep a server-side copy and send the bits once.
struct MonoImage {
    std::uint32_t id = 0;
    std::uint32_t version = 0;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    const std::uint8_t* bits = nullptr;  // rows from the top, MSB leftmost
};

struct FontSpec {
    std::string face;  // "MS Sans Serif", "Helv", ...
    int pointSize = 8;
    bool bold = false;
};

struct FontMetrics {
    int height = 0;   // ascent + descent
    int ascent = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

struct KeyEvent {
    int virtualKey = 0;         // VK_ code
    bool down = true;
    bool alt = false;
    bool shift = false;
    bool control = false;
    unsigned char ansiChar = 0; // Windows-1252 character of the key, 0 when none
    char32_t character = 0;     // the key's character in any script, 0 when none
    bool autoRepeat = false;
};

// The core's side of the event stream. Coordinates are screen coordinates.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void OnKey(NativeWindow window, const KeyEvent& key) = 0;
    virtual void OnButton(NativeWindow window, int button /*1 left, 2 middle, 3 right*/,
                          bool down, Point screen) = 0;
    virtual void OnMotion(NativeWindow window, Point screen) = 0;
    virtual void OnExpose(NativeWindow window, Rect area) = 0;
    virtual void OnFocus(NativeWindow window, bool gained) = 0;
    virtual void OnCloseRequest(NativeWindow window) = 0;
    // A window manager gave a resizable window a new size.
    virtual void OnResize(NativeWindow window, Size size) = 0;
    // Another program destroyed the window; the backend has forgotten it.
    virtual void OnWindowLost(NativeWindow window) = 0;
    // The monitors, their sizes or the scale changed: Screen() tells anew.
    virtual void OnScreenChange() = 0;
    // A watched descriptor has something to read, or its other end closed.
    virtual void OnDescriptorReady(int fd) = 0;
};

// The sides of a window's border, as BeginWindowDrag names them.
enum WindowEdge : int { kLeftEdge = 1, kTopEdge = 2, kRightEdge = 4, kBottomEdge = 8 };

class Backend {
public:
    virtual ~Backend() = default;

    // The clock behind GetTickCount and the timers, in milliseconds.
    virtual std::uint32_t Now() = 0;
    virtual ScreenLayout Screen() = 0;
    Size ScreenSize() { return Screen().primary; }

    virtual NativeWindow CreateWindow(const WindowSpec& spec) = 0;  // 0 on failure
    virtual void DestroyWindow(NativeWindow window) = 0;
    virtual void ShowWindow(NativeWindow window, bool visible) = 0;
    virtual void MoveWindow(NativeWindow window, Rect bounds) = 0;
    virtual void SetTitle(NativeWindow window, const std::string& title) = 0;
    virtual void Activate(NativeWindow window) = 0;  // raise and give it the keyboard
    // True while the keyboard and pointer are held for the saver window, so
    // that no input reaches other programs. Every backend must answer: a lock
    // must never believe it holds input that it does not.
    virtual bool InputGrabbed(NativeWindow saver) = 0;
    // The window of another program that is active, where the host tells; 0
    // when it does not.
    virtual NativeWindow ForeignActiveWindow() { return 0; }
    // True when a window manager frames the Managed windows; without one the
    // core draws their frame and caption bar itself.
    virtual bool WindowManagerDecorates() { return true; }
    // A press on the caption bar (edges 0) or the border (the WindowEdge
    // bits it is on) of such a self-drawn frame, just taken: a host that
    // alone places windows on the screen moves or resizes the window itself
    // from here on, and answers true; else the core follows the pointer.
    virtual bool BeginWindowDrag(NativeWindow /*window*/, int /*edges*/) { return false; }
    // The saver window is on the screen and, when protected, holds the input:
    // the host's idle machinery may learn that the screen is covered.
    virtual void SaverShown(NativeWindow /*saver*/) {}
    // The platform's beep: a field that refuses a character says so.
    virtual void Beep() = 0;
    // True while Caps Lock is on, where the host tells.
    virtual bool CapsLockOn() { return false; }

    virtual Point CursorPos() = 0;
    virtual void SetCursorPos(Point screen) = 0;  // kept on the screen
    // Where the input received so far last put the cursor, without asking
    // the display: what each message records as its pt, so that a tick costs
    // no round trip. CursorPos for a host where the two are the same.
    virtual Point CursorPosSeen() { return CursorPos(); }

    // Drawing, in the window's own coordinates, clipped to clip.
    virtual void FillRect(NativeWindow window, Rect area, Color color, Rect clip) = 0;
    // Copies width x height pixels of image from (sourceX, sourceY) to dest;
    // 1 bits in colour one, 0 bits in colour zero.
    virtual void CopyMono(NativeWindow window, const MonoImage& image, int sourceX, int sourceY,
                          Rect dest, Color one, Color zero, Rect clip) = 0;
    virtual void ForgetImage(std::uint32_t imageId) = 0;
    // Colour pixels (0x00RRGGBB; 0xFF000000 set means transparent), for icons.
    virtual void DrawPixels(NativeWindow window, const std::uint32_t* pixels, int width,
                            int height, Point dest, Rect clip) = 0;
    virtual FontMetrics MeasureFont(const FontSpec& font) = 0;
    virtual int TextWidth(const FontSpec& font, std::string_view utf8) = 0;
    // Draws text with its top-left corner at origin.
    virtual void DrawText(NativeWindow window, const FontSpec& font, Point origin,
                          std::string_view utf8, Color color, Rect clip) = 0;

    // Delivers pending events to sink. When there are none it sleeps until the
    // next event arrives or the clock reaches deadline (no deadline: wait for
    // an event). Returns false when the display is gone for good.
    virtual bool Wait(EventSink& sink, std::optional<std::uint32_t> deadline) = 0;
};

// The descriptors that the core watches for the program: a backend's Wait
// sleeps on them beside its own events, and tells the sink of each one that
// has something to read or is closed (OnDescriptorReady).
void WatchDescriptor(int fd);
void UnwatchDescriptor(int fd);
const std::vector<int>& WatchedDescriptors();

// The backend that the process uses; set once at start (nullptr: none).
void SetBackend(Backend* backend);
// Never null: a stand-in that draws nothing until a backend is set. Inline,
// since every drawing call asks for it.
extern Backend* currentBackend;
inline Backend& CurrentBackend() { return *currentBackend; }

}  // namespace platform
