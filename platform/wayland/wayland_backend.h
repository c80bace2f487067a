// The Wayland backend: the platform's top-level windows as surfaces of a
// compositor, drawn in software into shared-memory buffers, with input from
// the seat through xkbcommon.
//
//   wayland_display.cpp   the connection, the globals, the clock
//   wayland_outputs.cpp   the outputs, their layout and scale: the screen
//   wayland_surface.cpp   one surface's buffers, damage and frame pacing
//   wayland_window.cpp    windows by role: saver surfaces, dialogs over them,
//                         xdg toplevels
//   wayland_lock.cpp      holding the input: ext-session-lock, or layer-shell
//                         with the input inhibitor
//   wayland_draw.cpp      drawing, spread over a window's surfaces
//   wayland_text.cpp      fonts and text through fontconfig and FreeType
//   wayland_input.cpp     the seat: keyboard, repeat, pointer
//   wayland_events.cpp    Wait(): sleeping on the connection
//   wayland_instance_mark.cpp  the per-user, per-compositor mark of a running copy
//   wayland_held_module.cpp, wayland_held_input.cpp  a lock's module on its
//                         holder's outputs and seat, with no connection of
//                         its own (wayland_held_module.h)
//
// The saver window is one surface on every output, each showing its part of
// the saver; the dialogs over it are subsurfaces of the primary output's one,
// so that nothing but the saver and its dialogs can be seen or take input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/wayland/wayland_seat_events.h"
#include "platform/core/lock_host.h"
#include "platform/pixels/pixel_canvas.h"
#include "platform/wayland/wayland_text.h"

struct wl_buffer;
struct wl_callback;
struct wl_output;
struct wl_subcompositor;
struct wl_subsurface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct zxdg_output_v1;
struct zwlr_layer_surface_v1;
struct zwlr_input_inhibitor_v1;
struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct wl_cursor_theme;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace wayland {

// wl_compositor's version: 6, where the surfaces say the buffer scale they
// want, if this libwayland's protocol has it (1.22 on).
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t kCompositorVersion = 6;
#else
constexpr std::uint32_t kCompositorVersion = 4;
#endif

// What the compositor offers for holding the input.
enum class LockKind { None, SessionLock, InputInhibitor };

// A buffer in shared memory, and the parts of the surface's picture it has
// not received yet (for when drawing moves on to another buffer).
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* data = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;  // the compositor still reads it
    std::vector<platform::Rect> missing;
};

class WaylandBackend;

struct Output {
    WaylandBackend* backend = nullptr;
    std::uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    platform::Rect logical;  // in the compositor's layout
    platform::Size mode;     // its own pixels
    int scale = 1;
    bool logicalKnown = false;
};

// One wl_surface and what it shows: its buffers, the damage not yet sent,
// and whether the compositor is ready for another frame.
struct Surface {
    WaylandBackend* backend = nullptr;
    platform::NativeWindow window = 0;
    wl_surface* surface = nullptr;
    platform::Point origin;    // its top-left corner in the window's coordinates
    platform::Size size;       // logical
    // Scales in 120ths (pixels::kScaleUnit): whole ones without a viewport.
    int scale = pixels::kScaleUnit;  // of the buffers drawn from now on
    int committedScale = 0;    // of the last buffer sent; 0: none sent yet
    int preferredScale = 0;    // the compositor's word for it (wl_surface 6), whole; 0: none
    int fractionalScale = 0;   // its word through wp_fractional_scale_v1; 0: none
    // Where the surface lies on its output's logical grid (a dialog's place
    // over the saver): its pixels fall on the output's at a fractional scale.
    platform::Point grid;
    // Where offered: the buffer at the output's own pixels, buffer scale 1,
    // shown at the logical size.
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    platform::Size committedSize;  // logical, of the last buffer sent
    // A configure of a new size is acknowledged with the first buffer of that
    // size, never before: the compositor checks every commit, a bare one too,
    // against the last configure acknowledged.
    bool ackDue = false;
    std::uint32_t ackSerial = 0;
    bool configured = false;
    bool frameDue = false;     // a frame callback is outstanding
    wl_callback* frame = nullptr;
    std::vector<std::unique_ptr<ShmBuffer>> buffers;
    ShmBuffer* back = nullptr; // the one drawn in
    ShmBuffer* front = nullptr;  // the last one sent
    std::vector<platform::Rect> damage;  // drawn since the last commit
    // its role, whichever it has
    zwlr_layer_surface_v1* layer = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    wl_subsurface* subsurface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    std::uint32_t outputName = 0;  // a saver surface's output

    ~Surface();
    bool Drawable() const { return configured && size.width > 0 && size.height > 0; }
    pixels::Canvas Canvas();
    void Damage(platform::Rect device);
    void Resize(platform::Size logical, int newScale);
    // A new place on the output's grid; true when its pixels no longer fall
    // on the output's, and the picture is dropped to be painted afresh.
    bool MoveOnGrid(platform::Point at);
    void DropPictures();
    void Commit();
    bool HasPicture() const { return committedScale != 0; }
    // Acknowledges the configure due, as its role does (wayland_window.cpp).
    void AckConfigure();
};

// The host of its lock too, which is this one process.
class WaylandBackend final : public platform::Backend,
                             public platform::LockHost,
                             public RegistryEvents,
                             public SeatEvents {
public:
    WaylandBackend() = default;
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    // Connects to the compositor (nullptr: $WAYLAND_DISPLAY) and learns its
    // globals and outputs; false when there is none that answers.
    bool Open(const char* displayName);
    void Close();
    // The compositor's process, as its socket tells it: what makes two
    // copies "on the same compositor". Empty when unknown.
    std::string CompositorIdentity() const;
    LockKind LockOffered() const;

    std::uint32_t Now() override;
    platform::ScreenLayout Screen() override;

    platform::NativeWindow CreateWindow(const platform::WindowSpec& spec) override;
    void DestroyWindow(platform::NativeWindow window) override;
    void ShowWindow(platform::NativeWindow window, bool visible) override;
    void MoveWindow(platform::NativeWindow window, platform::Rect bounds) override;
    void SetTitle(platform::NativeWindow window, const std::string& title) override;
    void Activate(platform::NativeWindow window) override;
    bool InputGrabbed(platform::NativeWindow saver) override;
    void SaverShown(platform::NativeWindow saver) override;
    // platform::LockHost: the lock is this one process
    void GuardLockedProcess() override;
    bool WindowManagerDecorates() override;
    bool BeginWindowDrag(platform::NativeWindow window, int edges) override;
    // No bell in the protocols this compositor speaks: the beep is silent.
    void Beep() override {}
    bool CapsLockOn() override;

    platform::Point CursorPos() override { return pointer_; }
    void SetCursorPos(platform::Point screen) override;

    void FillRect(platform::NativeWindow window, platform::Rect area, platform::Color color,
                  platform::Rect clip) override;
    void CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX,
                  int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                  platform::Rect clip) override;
    void ForgetImage(std::uint32_t) override {}
    void DrawPixels(platform::NativeWindow window, const std::uint32_t* pixels, int width,
                    int height, platform::Point dest, platform::Rect clip) override;
    platform::FontMetrics MeasureFont(const platform::FontSpec& font) override;
    int TextWidth(const platform::FontSpec& font, std::string_view utf8) override;
    void DrawText(platform::NativeWindow window, const platform::FontSpec& font,
                  platform::Point origin, std::string_view utf8, platform::Color color,
                  platform::Rect clip) override;

    bool Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) override;

    // Called from the protocol listeners.
    void Queue(std::function<void(platform::EventSink&)> event) { events_.push_back(std::move(event)); }
    void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) override;
    void OnGlobalRemoved(std::uint32_t name) override;
    void OnOutputDone(Output& output);
    void OnConfigure(Surface& surface, std::uint32_t serial, platform::Size size);
    void OnSurfaceConfigured(Surface& surface, platform::Size size);
    void OnSurfaceClosed(Surface& surface);
    void OnToplevelClose(Surface& surface);
    void OnToplevelSize(Surface& surface, platform::Size size);
    void OnLocked();
    void OnLockFinished();
    void OnKeymap(int fd, std::uint32_t size) override;
    void OnKeyboardEnter(wl_surface* surface) override;
    void OnKeyboardLeave(wl_surface* surface) override;
    void OnKey(std::uint32_t key, bool down) override;
    void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group) override;
    void OnRepeatInfo(int rate, int delay) override;
    void OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) override;
    void OnPointerLeave(wl_surface* surface) override;
    void OnPointerMotion(double x, double y) override;
    void OnPointerButton(std::uint32_t serial, std::uint32_t button, bool down) override;
    void OnPointerAxis() override;
    void OnKeyboardGone() override;
    void OnPointerGone() override;
    void OnBufferReleased(wl_buffer* buffer);
    void OnFrameDone(Surface& surface);
    void OnPreferredScale(Surface& surface, int scale);
    void OnFractionalScale(Surface& surface, int scale120);
    void OnOutputsChanged();
    void FollowScale();

    wl_shm* Shm() const { return shm_; }

private:
    struct WindowState {
        platform::WindowSpec spec;
        platform::Rect bounds;     // screen coordinates, as the core placed it
        bool shown = false;
        std::vector<std::unique_ptr<Surface>> surfaces;  // a saver's: one per output
    };

    // wayland_window.cpp
    WindowState* Find(platform::NativeWindow window);
    Surface* SurfaceOf(wl_surface* surface);
    void MapSaver(platform::NativeWindow native, WindowState& state);
    void AddSaverSurface(platform::NativeWindow native, WindowState& state, const Output& output);
    void CoverOutputs();
    void MapOverSaver(platform::NativeWindow native, WindowState& state);
    void MapToplevel(platform::NativeWindow native, WindowState& state);
    void Unmap(WindowState& state);
    void Repaint(Surface& surface);
    void ForgetSurface(Surface& surface);
    std::unique_ptr<Surface> NewSurface(platform::NativeWindow native);
    void PlaceSaverSurfaces(WindowState& state);
    void PlaceDialogsOverSaver();
    void RemapDialogsOverSaver();
    void RaiseOverSaver(platform::NativeWindow native);
    wl_surface* TopOverSaver(platform::NativeWindow except, const Surface& parent);
    Surface* PrimarySaverSurface();
    platform::Point ScreenPointOf(const Surface& surface, double x, double y);

    // wayland_lock.cpp
    bool StartLock();
    bool SettleLock();
    void LoadDialogGlyphs();
    void RelockDue();
    void EndLock();

    // wayland_outputs.cpp
    void AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    void WatchLogicalOutput(Output& output);
    const Output* PrimaryOutput() const;
    platform::Point LayoutOrigin() const;  // the primary output's corner
    int Scale() const;  // in 120ths
    bool FractionalScaleOffered() const { return fractionalScales_ != nullptr && viewporter_ != nullptr; }

    // wayland_surface.cpp helpers
    void CommitDue();

    // wayland_input.cpp
    void RepeatDue();
    void ShowArrow(std::uint32_t serial);
    void RescaleArrow();
    platform::NativeWindow KeyTarget() const;

    // wayland_events.cpp
    bool Dispatch(int timeout);
    void Deliver(platform::EventSink& sink);
    bool Roundtrip();
    void Lost();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_input_inhibit_manager_v1* inhibitManager_ = nullptr;
    ext_session_lock_manager_v1* lockManager_ = nullptr;
    LockGlobals lockGlobals_{compositor_,     shm_,         seat_, outputManager_, layerShell_,
                             inhibitManager_, lockManager_, kCompositorVersion};
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales_ = nullptr;
    bool failed_ = false;  // the connection broke
    bool opened_ = false;  // past Open: a broken connection ends the program

    std::vector<std::unique_ptr<Output>> outputs_;
    bool outputsChanged_ = false;

    std::map<platform::NativeWindow, WindowState> windows_;
    platform::NativeWindow nextNative_ = 1;
    platform::NativeWindow saver_ = 0;
    platform::NativeWindow active_ = 0;
    // The dialogs over the saver, bottom to top: a new or raised one goes
    // above the topmost shown.
    std::vector<platform::NativeWindow> dialogOrder_;
    std::deque<std::function<void(platform::EventSink&)>> events_;

    // the lock
    bool lockWanted_ = false;
    ext_session_lock_v1* sessionLock_ = nullptr;
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
    bool locked_ = false;        // the compositor said the session is locked
    bool settlingLock_ = false;  // waiting for the compositor to hold the input
    bool relocking_ = false;     // the compositor ended the lock: lock again
    std::uint32_t relockAt_ = 0;
    bool lockFinished_ = false;  // it refused or ended the lock

    // input
    SeatDevices devices_;  // the seat's keyboard and pointer
    KeyboardState keys_;  // the keymap, the keys down, the repeat
    Surface* keyboardFocus_ = nullptr;
    Surface* pointerFocus_ = nullptr;
    platform::Point pointer_;
    bool pointerKnown_ = false;
    wl_cursor_theme* cursorTheme_ = nullptr;
    int cursorScale_ = 0;            // the theme's
    std::uint32_t pointerSerial_ = 0;  // of the pointer's last entry
    std::uint32_t pressSerial_ = 0;    // of the last button pressed: what a move asks with
    wl_surface* cursorSurface_ = nullptr;

    Fonts fonts_;
};

}  // namespace wayland
