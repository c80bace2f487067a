// A small compositor of the tests' own on libwayland-server, for what no
// compositor on this system offers: ext-session-lock-v1. It has two outputs
// side by side, shared-memory buffers, subsurfaces, xdg-shell toplevels
// that it does not decorate, and a seat whose keyboard and pointer the test
// works, and it keeps what a client showed and asked for, so that a test
// can see the lock and the windows as the compositor does.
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

// An output: its place in the layout and its mode in its own pixels, and
// its whole-number scale.
struct OutputInfo {
    int x, y, width, height;
    int scale = 1;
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
    int buffersNotOfScale = 0;      // commits of a buffer that its scale does not divide
    std::vector<long> damagedAreas;  // buffer pixels damaged, one entry a commit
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
    explicit Compositor(std::vector<OutputInfo> outputs, LockAnswer answer = LockAnswer::Lock);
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
    // Gives an output another scale, as a user may while the lock runs: the
    // client hears of it, and its lock surface there is configured to the
    // new logical size.
    void SetScale(int index, int scale);

    // The pointer over the first output's lock surface, at (x, y) of it:
    // the first call enters it there, later ones move it.
    void MovePointer(double x, double y);
    // The pointer over surface at (x, y) of it, entering it if it was
    // elsewhere; then a button (evdev code) pressed, answering the press's
    // serial, and let go.
    void PointerOver(SurfaceView* surface, double x, double y);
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
