// A small compositor of the tests' own on libwayland-server, for what no
// compositor on this system offers: ext-session-lock-v1. It has two outputs
// side by side, shared-memory buffers, subsurfaces, xdg-shell toplevels
// that it does not decorate, and a seat whose keyboard and pointer the test
// works, and it keeps what a client showed and asked for, so that a test
// can see the lock and the windows as the compositor does. Where it matters
// it is as strict as sway: subsurfaces are stacked and placed as their
// parent's commit says, and composed into an output's picture; a lock
// surface's commit before its first acknowledged configure, without a
// buffer, or of another size than the last configure acknowledged is a
// protocol error; an output's change comes as a configure before the
// output's "done"; and outputs may be plugged in after all went. Where a
// test asks, it offers wp_fractional_scale_v1 and wp_viewporter too, as sway
// 1.10 does: a surface with a viewport is the viewport's size, its buffer
// in the output's own pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_event_loop;
struct wl_resource;

namespace test_compositor {

// An output: its place in the layout and its mode in its own pixels, its
// whole-number scale, and whether it is turned a quarter (its logical width
// then its mode's height).
struct OutputInfo {
    int x, y, width, height;
    int scale = 1;
    bool rotated = false;
    // its scale in 120ths, told to surfaces through wp_fractional_scale_v1
    // (its logical size then the mode over it); 0: whole-number scale only
    int scale120 = 0;
};

// What the compositor offers beside the session lock, xdg-shell and the core.
struct Offers {
    bool fractionalScale = false;  // wp_fractional_scale_v1 and wp_viewporter
};

// A surface as the compositor sees it: its role, the last picture committed
// and where it was damaged.
struct SurfaceView {
    wl_resource* resource = nullptr;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, the last buffer committed
    int width = 0;
    int height = 0;
    int commits = 0;
    int bufferScale = 1;            // the last commit's
    int viewportWidth = 0;          // the viewport's destination as last committed; 0: none
    int viewportHeight = 0;
    bool toldFractionalScale = false;  // it has a wp_fractional_scale_v1 that was told a scale
    int buffersNotOfScale = 0;      // commits of a buffer that its scale does not divide
    std::vector<long> damagedAreas;  // buffer pixels damaged, one entry a commit
    int refusedCommits = 0;          // commits that were protocol errors
    // the lock surface's
    bool lockSurface = false;
    int output = -1;
    std::uint32_t configureSerial = 0;
    std::uint32_t ackedSerial = 0;
    // an xdg toplevel's: its title, and each move (edges 0) or resize it
    // asked for, with the serial of the press it named
    bool toplevel = false;
    std::string title;
    struct DragAsked {
        std::uint32_t serial;
        std::uint32_t edges;
    };
    std::vector<DragAsked> drags;
    // a subsurface's
    SurfaceView* parent = nullptr;
    int x = 0;
    int y = 0;
    bool destroyed = false;

    long PixelsOf(std::uint32_t colour) const;
};

enum class LockAnswer {
    Lock,    // "locked" once every output has a lock surface with a picture
    Refuse,  // "finished" at once, as when another client holds the lock
    Silent,  // neither "locked" nor "finished", ever: a compositor that stalls
};

class Compositor {
public:
    explicit Compositor(std::vector<OutputInfo> outputs, LockAnswer answer = LockAnswer::Lock, Offers offers = {});
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The socket's name in runtimeDir (WAYLAND_DISPLAY for a client there).
    const std::string& SocketName() const { return socketName_; }
    const std::string& RuntimeDir() const { return runtimeDir_; }

    // Serves the clients for up to ms milliseconds, until done() holds;
    // answers whether it did.
    bool RunUntil(const std::function<bool()>& done, int ms);
    void Run(int ms) { RunUntil([] { return false; }, ms); }

    // Types on the keyboard: evdev key codes, pressed and released, a
    // little apart, into the surface that has the keyboard.
    void PressKey(std::uint32_t key);
    void TypeKeys(const std::vector<std::uint32_t>& keys);
    // Ends the session lock as a compositor may, without the client's word:
    // "finished" after "locked".
    void EndLockUnasked();

    // Unplugs an output: its global goes, and the client hears of it.
    void RemoveOutput(int index);
    // Gives an output another scale, as a user may while the lock runs: its
    // lock surface there is configured to the new logical size, and then the
    // client hears of the output's change, as sway does it.
    void SetScale(int index, int scale);
    // Another mode, scale or turn for an output, the same way.
    void ChangeOutput(int index, const OutputInfo& info);
    // Tells every surface the buffer scale to draw at (wl_surface 6), the
    // outputs' own left as they are; false where this libwayland cannot.
    bool TellBufferScale(int scale);
    // Plugs in an output (after the others, even after all went); its index.
    int AddOutput(const OutputInfo& info);

    // An output's picture as the compositor shows it: its lock surface and
    // the subsurfaces over it, composed in their order, in buffer pixels.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    Picture Screenshot(int output) const;

    // The pointer over the first output's lock surface, at (x, y) of it:
    // the first call enters it there, later ones move it.
    void MovePointer(double x, double y);
    // The pointer over surface at (x, y) of it, entering it if it was
    // elsewhere; then a button (evdev code) pressed, answering the press's
    // serial, and let go.
    void PointerOver(SurfaceView* surface, double x, double y);
    // The pointer at (x, y) of an output, logical: over the topmost surface
    // there (a subsurface over the lock surface, else the lock surface), as
    // a compositor picks it.
    void PointerAt(int output, double x, double y);
    std::uint32_t PressButton(std::uint32_t button);
    void ReleaseButton(std::uint32_t button);

    // What the client did.
    struct LockRecord {
        bool asked = false;          // the client asked for the lock
        bool lockedSent = false;
        bool finishedSent = false;
        bool unlockAsked = false;    // unlock_and_destroy
        bool destroyed = false;      // the lock object went, however
        int locks = 0;               // locks asked for, one after another
    };
    const LockRecord& Lock() const { return lock_; }
    bool LockedSent() const { return lock_.lockedSent; }
    bool UnlockAsked() const { return lock_.unlockAsked; }
    std::vector<SurfaceView*> LockSurfaces() const;
    std::vector<SurfaceView*> Subsurfaces() const;
    std::vector<SurfaceView*> Toplevels() const;
    // The surface the client last showed as the pointer's image, and how
    // often it set one.
    const SurfaceView* Cursor() const;
    int CursorSets() const;

    // Listener plumbing (test_compositor.cpp).
    struct Impl;
    LockRecord& RecordOfLock() { return lock_; }

private:
    std::unique_ptr<Impl> impl_;
    std::string runtimeDir_;
    std::string socketName_;
    LockRecord lock_;
};

}  // namespace test_compositor
