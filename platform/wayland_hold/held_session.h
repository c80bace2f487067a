// The holder's hold on a Wayland compositor: the connection, the lock
// (ext-session-lock-v1, else wlr-layer-shell surfaces over every output
// with the input inhibitor), one surface per output that shows black or
// the module's picture, and the seat, whose input goes to the module as
// the compositor sends it. It draws nothing itself and reads no key: the
// module draws into the pools of shared memory it is given, and the
// session commits its pictures only at the size of the last configure
// acked, black at once when that size changes. Where the compositor
// offers fractional scales and viewports, the pictures are in the
// output's own pixels at the scale it gives each surface.
//
//   held_session.cpp  the connection, the globals, the lock, the sleep
//   held_outputs.cpp  outputs, their surfaces, pools and buffers, frames
//   held_seat.cpp     the keyboard and pointer, passed on
//   held_cursor.cpp   the pointer's image: the module's arrow, or none
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat_events.h"
#include "platform/wayland_hold/held_channel.h"

struct wl_buffer;
struct wl_output;
struct wl_shm_pool;
struct zxdg_output_v1;
struct zwlr_layer_surface_v1;
struct zwlr_input_inhibitor_v1;
struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;

namespace wayland_hold {

class HeldSession;

// The pointer's image over the lock: an arrow that the module draws into a
// pool of the holder's, or none, as the module says for where the pointer is.
struct HeldCursor {
    int pool = -1;  // the memory file, kCursorPoolImages images
    wl_shm_pool* shared = nullptr;
    wl_buffer* buffer = nullptr;  // the image shown
    wl_surface* surface = nullptr;
    bool arrow = false;           // the module's word: the arrow, else none
    int hotX = 0, hotY = 0;       // logical
    bool entered = false;         // the pointer is over one of the lock's surfaces
    std::uint32_t serial = 0;     // its entry's
};

// One of the module's two buffers of an output's pool, or its black one.
struct HeldBuffer {
    struct HeldOutput* output = nullptr;
    int index = 0;  // in the pool; kPoolBuffers: the black one
    wl_buffer* buffer = nullptr;
    bool busy = false;  // the compositor holds it
};

struct HeldOutput {
    HeldSession* session = nullptr;
    std::uint16_t id = 0;    // the module's name for it
    std::uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0, y = 0;        // in the layout, logical
    int scale = 1;           // wl_output's, whole
    bool done = false;
    // its surface
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    // Where the compositor offers fractional scales and viewports: the
    // buffers in the output's own pixels, buffer scale 1, shown at the
    // logical size; the black one a single pixel.
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    int fractionalScale = 0;  // its word for the scale, in 120ths; 0: none yet
    int width = 0, height = 0;  // the last configure acked, logical
    bool configured = false;
    // the picture: the buffers at the size and scale of the last commit
    std::uint32_t serial = 0;
    int bufferWidth = 0, bufferHeight = 0;  // the module's buffers, their own pixels
    int bufferScale = 0;                    // in 120ths
    int shownWidth = 0, shownHeight = 0;    // logical: the configure they were made for
    int pool = -1;  // the module's two buffers
    HeldBuffer buffers[kPoolBuffers + 1];
    std::vector<std::int32_t> damage;  // of the next frame: left, top, right, bottom each
};

class HeldSession final : public wayland::RegistryEvents, public wayland::SeatEvents {
public:
    // What the session has for the module; fd (-1 none) is lent.
    using Sink = std::function<void(const Record& record, int fd)>;

    HeldSession() = default;
    ~HeldSession();
    HeldSession(const HeldSession&) = delete;
    HeldSession& operator=(const HeldSession&) = delete;

    // Connects to $WAYLAND_DISPLAY and learns the globals and outputs;
    // false when no compositor answers.
    bool Open();
    // The compositor's process as its socket tells it, with its start
    // time: what makes two copies "on the same compositor". Empty when
    // unknown.
    std::string CompositorIdentity() const;

    enum class LockResult { Locked, Refused, NoProtocol, Lost };
    // Locks and covers every output with black, waiting a bounded time for
    // the compositor to answer.
    LockResult Lock();
    void SetSink(Sink sink) { toModule_ = std::move(sink); }
    // Everything a new module needs: each output's picture, the keymap,
    // the modifiers and the repeat rate.
    void Greet();
    // A picture from the module, and the parts of it that changed (Damage
    // records before it); false when the record is no picture this module
    // could have drawn.
    bool TakeFrame(const Record& record);
    bool TakeDamage(const Record& record);
    // The pointer's image the module drew (or none); false when the record
    // is no image this module could have drawn.
    bool TakeCursor(const Record& record);
    // The module is gone: black on every output, and no pointer's image.
    void Blacken();
    // Gives the session back: only after the right password.
    void Unlock();

    // The loop's part: the descriptor to sleep on, what to do before the
    // sleep (false once the connection is lost) and after it.
    int Descriptor() const;
    bool BeforeSleep();
    bool AfterSleep(bool readable);
    bool ConnectionLost() const { return lost_; }
    // When the session is to do something before any event comes: a lock
    // that the compositor ended, asked for again.
    std::optional<std::uint32_t> Due() const;
    // What went wrong with the connection, for the holder's one line.
    std::string LostReason() const;

    // Called from the listeners.
    void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) override;
    void OnGlobalRemoved(std::uint32_t name) override;
    void OnOutputDone(HeldOutput& output);
    void OnConfigure(HeldOutput& output, int width, int height);
    void OnClosed(HeldOutput& output);
    void OnFractionalScale(HeldOutput& output, int scale120);
    void OnReleased(HeldBuffer& buffer);
    void OnLocked() {
        locked_ = true;
        relocking_ = false;
    }
    void OnFinished();
    void OnKeymap(int fd, std::uint32_t size) override;
    void OnKey(std::uint32_t key, bool down) override;
    void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group) override;
    void OnRepeatInfo(int rate, int delay) override;
    void OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) override {
        OnPointerAt(serial, surface, x, y, true);
    }
    void OnPointerMotion(double x, double y) override { OnPointerAt(0, nullptr, x, y, false); }
    void OnPointerButton(std::uint32_t serial, std::uint32_t button, bool down) override;
    void OnPointerAxis() override;
    void OnPointerGone() override { pointerOutput_ = nullptr; }

private:
    bool Roundtrip();
    void RelockDue();
    void Tell(const Record& record, int fd = -1) {
        if (toModule_) toModule_(record, fd);
    }
    // held_outputs.cpp
    void AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    void WatchLogical(HeldOutput& output);
    void Cover(HeldOutput& output);
    void Uncover(HeldOutput& output);
    void Picture(HeldOutput& output);
    bool MakeBuffers(HeldOutput& output, int width, int height);
    void ShowBlack(HeldOutput& output);
    int ScaleOf(const HeldOutput& output) const;  // in 120ths
    bool Viewports() const { return viewporter_ != nullptr && fractionalScales_ != nullptr; }
    void FreeBuffers(HeldOutput& output);
    void TellOutput(const HeldOutput& output);
    HeldOutput* OutputOf(wl_surface* surface);
    HeldOutput* FrameOutput(const Record& record);
    bool AllCovered() const;
    // held_seat.cpp
    void OnPointerAt(std::uint32_t serial, wl_surface* surface, double x, double y, bool entered);
    // held_cursor.cpp
    void TellCursorPool();
    void CursorEntered(std::uint32_t serial);
    void ShowCursor();
    void HideCursor();
    void ForgetCursor();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_input_inhibit_manager_v1* inhibitManager_ = nullptr;
    ext_session_lock_manager_v1* lockManager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales_ = nullptr;
    wayland::LockGlobals lockGlobals_{compositor_,     shm_,         seat_, outputManager_, layerShell_,
                                      inhibitManager_, lockManager_, 4};
    ext_session_lock_v1* lock_ = nullptr;
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
    bool locking_ = false;  // from the lock on: every output is covered
    bool locked_ = false;
    bool finished_ = false;
    bool relocking_ = false;  // the compositor ended the lock: lock again
    std::uint32_t relockAt_ = 0;
    bool lost_ = false;
    bool reading_ = false;  // a read prepared
    std::vector<std::unique_ptr<HeldOutput>> outputs_;
    std::uint16_t nextOutputId_ = 1;
    std::uint32_t nextSerial_ = 1;

    wayland::SeatDevices devices_;  // the seat's keyboard and pointer
    int keymap_ = -1;
    std::uint32_t keymapSize_ = 0;
    Record modifiers_{};
    Record repeat_{};
    HeldOutput* pointerOutput_ = nullptr;
    HeldCursor cursor_;

    Sink toModule_;
};

}  // namespace wayland_hold
