#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11_backend.h"
#include "platform/x11_hold/x11_error_report.h"
#include "platform/x11_hold/x11_plain_requests.h"
#include "platform/x11_hold/x11_quiet_questions.h"
#include "platform/x11/x11_tick_count.h"

namespace x11 {
namespace {

// The handler cannot reach the backend; one display is open at a time.
ErrorThrottle errorThrottle;

std::uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// The throttle's clock: any that runs at the pace of seconds.
std::uint32_t ErrorClock() { return static_cast<std::uint32_t>(MonotonicMs()); }

void TellHeldBack(const std::vector<ErrorThrottle::HeldBack>& heldBack) {
    for (const auto& kind : heldBack) {
        std::fprintf(stderr, "scurrimps: X error: %s: %d more of this kind\n", kind.description.c_str(), kind.count);
    }
}

// A failed request is reported and the program goes on: ending it would end
// the saver, and with it the lock on the screen. Each kind at most once a
// second, with how many more there were.
Window quietWindow = 0;

int ReportError(Display* display, XErrorEvent* error) {
    if (IsErrorOfLostFramework(*error)) return 0;
    if (quietWindow != 0 && error->resourceid == quietWindow) return 0;
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char description[224];
    std::snprintf(description, sizeof description, "%s (request %d.%d)", text, error->request_code,
                  error->minor_code);
    const auto heldBack =
        errorThrottle.Admit({error->error_code, error->request_code, error->minor_code}, description, ErrorClock());
    if (!heldBack) return 0;
    std::fprintf(stderr, "scurrimps: X error: %s (request %d.%d, resource 0x%lx)", text, error->request_code,
                 error->minor_code, error->resourceid);
    if (*heldBack > 0) std::fprintf(stderr, ", after %d more of this kind", *heldBack);
    std::fputc('\n', stderr);
    return 0;
}

// Without the display there is nothing left to show or to lock. The process
// ends at once: clean-up code would only talk to the dead connection again.
int EndOnLostConnection(Display*) {
    std::fprintf(stderr, "scurrimps: lost the connection to the X display\n");
    std::_Exit(3);
}


}  // namespace

void QuietErrorsAbout(Window window) { quietWindow = window; }

bool X11Backend::Open(const char* displayName) {
    display_ = XOpenDisplay(displayName);
    if (display_ == nullptr) return false;
    XSetErrorHandler(ReportError);
    XSetIOErrorHandler(EndOnLostConnection);

    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    rootSize_ = {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};

    // A window manager owns the selection WM_S<screen> while it runs.
    const std::string screenSelection = "WM_S" + std::to_string(screen_);
    const char* names[] = {"WM_PROTOCOLS",        "WM_DELETE_WINDOW",
                           "UTF8_STRING",         "_NET_WM_NAME",
                           "_NET_WM_PID",         "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_ACTIVE_WINDOW",
                           "_NET_SUPPORTING_WM_CHECK", "_MOTIF_WM_HINTS",
                           screenSelection.c_str()};
    Atom atoms[11] = {};
    XInternAtoms(display_, const_cast<char**>(names), 11, False, atoms);
    atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],  atoms[5],
              atoms[6], atoms[7], atoms[8], atoms[9], atoms[10]};

    drawing_.Open(display_, logical_.map);

    // Held keys repeat as presses alone, without releases in between.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display_, True, &detectable);

    OpenDefence();

    // The root's own configure events tell of a new screen size or new
    // monitors; RandR's of a new mode.
    XSelectInput(display_, root_, StructureNotifyMask);
    int randrErrorBase = 0;
    if (XRRQueryExtension(display_, &randrEventBase_, &randrErrorBase)) {
        XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
    } else {
        randrEventBase_ = -1;
    }
    scale_ = ChooseScaleOnce();
    ReadScreen();
    return true;
}

void X11Backend::Close() {
    if (display_ == nullptr) return;
    ReleaseInput();
    while (!windows_.empty()) DestroyWindow(static_cast<platform::NativeWindow>(windows_.begin()->first));
    drawing_.Close();
    if (blankCursor_ != 0) XFreeCursor(display_, blankCursor_);
    if (arrowCursor_ != 0) XFreeCursor(display_, arrowCursor_);
    blankCursor_ = arrowCursor_ = 0;
    XCloseDisplay(display_);
    display_ = nullptr;
    CloseDefence();
    TellHeldBack(errorThrottle.Remaining());
}

std::string X11Backend::DisplayName() const {
    return display_ != nullptr ? DisplayString(display_) : "";
}

// The process id is asked once: the count is read several times a tick.
std::uint32_t X11Backend::Now() {
    static const auto processId = static_cast<std::uint32_t>(getpid());
    return TickCountAt(MonotonicMs(), processId);
}

void X11Backend::TellHeldBackErrors() { TellHeldBack(errorThrottle.Overdue(ErrorClock())); }

platform::Point X11Backend::CursorPos() {
    if (display_ == nullptr) return {};
    return logical_.map.LogicalOfRoot(defence_->HoldsPointer() || HeldSaver() ? pointer_ : QueryPointer());
}

// The pointer events received (and the last grab's query) keep pointer_.
platform::Point X11Backend::CursorPosSeen() {
    if (display_ == nullptr) return {};
    return logical_.map.LogicalOfRoot(pointer_);
}

platform::Point X11Backend::QueryPointer() {
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
}

void X11Backend::SetCursorPos(platform::Point screen) {
    if (display_ == nullptr) return;
    const platform::Point root = logical_.map.RootOf(screen);
    int x = std::clamp(root.x, 0, std::max(0, rootSize_.width - 1));
    int y = std::clamp(root.y, 0, std::max(0, rootSize_.height - 1));
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, x, y);
    pointer_ = {x, y};
}

Cursor X11Backend::BlankCursor() {
    if (blankCursor_ == 0) blankCursor_ = CreateBlankCursor(display_, root_);
    return blankCursor_;
}

Cursor X11Backend::ArrowCursor() {
    if (arrowCursor_ == 0) arrowCursor_ = XCreateFontCursor(display_, XC_left_ptr);
    return arrowCursor_;
}

// A window manager runs when the root names its check window and that window
// still exists (one that died leaves the property behind), or when it holds
// the screen's manager selection.
bool X11Backend::WindowManagerRunning() {
    const Window check = WindowPropertyOf(root_, atoms_.netSupportingWmCheck);
    if (check != 0 && WindowExists(check)) return true;
    return XGetSelectionOwner(display_, atoms_.wmScreenSelection) != None;
}

bool X11Backend::WindowManagerDecorates() { return display_ != nullptr && WindowManagerRunning(); }

bool X11Backend::WindowExists(Window window) {
    QuietQuestions quiet(display_);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) != 0;
}

// The window that a WINDOW property names; 0 when it has none, or when the
// window holding it is gone.
Window X11Backend::WindowPropertyOf(Window window, Atom property) {
    QuietQuestions quiet(display_);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window value = 0;
    if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        value = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    }
    if (data != nullptr) XFree(data);
    return value;
}

}  // namespace x11
