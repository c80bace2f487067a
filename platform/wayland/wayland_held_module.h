// A Wayland lock's module process. Its holder holds the compositor's lock,
// the outputs and the seat; this process has no connection of its own. It
// keeps each window's picture in memory, composes the saver and the
// dialogs over it (the newest on top) into the output buffers the holder
// shares with it, and tells the holder which part changed; it draws only
// into a buffer that the compositor does not hold. The keys come raw, with
// the keymap, and are read here with xkbcommon.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/backend.h"
#include "platform/wayland/wayland_held_cursor.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/core/lock_host.h"
#include "platform/pixels/pixel_canvas.h"
#include "platform/wayland/wayland_text.h"
#include "platform/wayland_hold/held_channel.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace wayland {

class HeldModuleBackend final : public platform::Backend, public platform::LockHost {
public:
    HeldModuleBackend() = default;
    ~HeldModuleBackend() override;
    HeldModuleBackend(const HeldModuleBackend&) = delete;
    HeldModuleBackend& operator=(const HeldModuleBackend&) = delete;

    // Takes the holder's greeting and the outputs; false when it does not
    // come within seconds.
    bool Open(int channel);
    // The entry routine's result: after the right password (0) the holder
    // hears "unlocked"; any other end is a module to start again.
    int Finish(int exitCode);

    std::uint32_t Now() override;
    platform::ScreenLayout Screen() override;
    platform::NativeWindow CreateWindow(const platform::WindowSpec& spec) override;
    void DestroyWindow(platform::NativeWindow window) override;
    void ShowWindow(platform::NativeWindow window, bool visible) override;
    void MoveWindow(platform::NativeWindow window, platform::Rect bounds) override;
    void SetTitle(platform::NativeWindow, const std::string&) override {}
    void Activate(platform::NativeWindow window) override;
    bool InputGrabbed(platform::NativeWindow saver) override { return saver != 0 && saver == saver_ && locked_; }
    bool WindowManagerDecorates() override { return false; }
    void GuardLockedProcess() override;
    void WrongAttemptRecorded(unsigned count) override;
    bool CarriedWrongAttempts(unsigned* count, std::uint32_t* sinceMs) override;
    void Beep() override {}
    bool CapsLockOn() override;
    platform::Point CursorPos() override { return pointer_; }
    void SetCursorPos(platform::Point screen) override;

    void FillRect(platform::NativeWindow window, platform::Rect area, platform::Color color,
                  platform::Rect clip) override;
    void CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX, int sourceY,
                  platform::Rect dest, platform::Color one, platform::Color zero, platform::Rect clip) override;
    void ForgetImage(std::uint32_t) override {}
    void DrawPixels(platform::NativeWindow window, const std::uint32_t* pixels, int width, int height,
                    platform::Point dest, platform::Rect clip) override;
    platform::FontMetrics MeasureFont(const platform::FontSpec& font) override;
    int TextWidth(const platform::FontSpec& font, std::string_view utf8) override;
    void DrawText(platform::NativeWindow window, const platform::FontSpec& font, platform::Point origin,
                  std::string_view utf8, platform::Color color, platform::Rect clip) override;

    bool Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) override;

private:
    struct Window {
        platform::WindowSpec spec;
        platform::Rect bounds;  // screen coordinates
        int scale = 1;
        std::vector<std::uint32_t> pixels;  // bounds at scale
    };
    struct Slot {
        bool busy = false;                   // the compositor holds it
        std::vector<platform::Rect> missing; // screen rectangles it has not got yet
    };
    struct HeldOutput {
        std::uint16_t id = 0;
        std::uint32_t serial = 0;
        int width = 0, height = 0, scale = 1;  // the buffers', in their own pixels
        int x = 0, y = 0;                       // in the layout, logical
        std::uint32_t* pool = nullptr;
        std::size_t poolBytes = 0;
        Slot slots[wayland_hold::kPoolBuffers];
        std::vector<platform::Rect> fresh;  // changed since the last frame sent: its damage
        platform::Rect Logical() const { return {x, y, x + width / scale, y + height / scale}; }
    };

    // wayland_held_module.cpp
    Window* Find(platform::NativeWindow window);
    pixels::Canvas CanvasOf(Window& window);
    void Drawn(const Window& window, platform::Rect device);
    void Damage(platform::Rect screen);
    void Resize(Window& window);
    void Expose(platform::NativeWindow native);
    int Scale() const;
    platform::Point Origin() const;  // the primary output's corner in the layout
    void Rescale();
    void SendFrames();
    void Compose(HeldOutput& output, int slot, platform::Rect screen);
    // wayland_held_input.cpp
    bool Read(bool wait, int timeout);
    void Take(const wayland_hold::Record& record, int fd);
    void TakeOutput(const wayland_hold::Record& record, int fd);
    void TakeKeymap(int fd, std::uint32_t size);
    void TakeKey(std::uint32_t key, bool down);
    void RepeatDue();
    platform::NativeWindow KeyTarget() const;
    platform::NativeWindow PointerTarget() const;
    void Queue(std::function<void(platform::EventSink&)> event) { events_.push_back(std::move(event)); }
    [[noreturn]] void HolderLost(const char* why);
    void TellCursor();

    int channel_ = -1;
    std::uint32_t read_ = 0;     // records read
    std::uint32_t told_ = 0;     // the count the holder last heard
    bool locked_ = false;
    unsigned carriedAttempts_ = 0;
    std::uint32_t carriedSinceMs_ = 0;
    bool guarded_ = false;

    std::vector<HeldOutput> outputs_;  // in the holder's order: the first is primary
    std::map<platform::NativeWindow, Window> windows_;
    std::vector<platform::NativeWindow> stack_;  // shown, bottom first
    platform::NativeWindow nextNative_ = 1;
    platform::NativeWindow saver_ = 0;
    platform::NativeWindow active_ = 0;
    std::deque<std::function<void(platform::EventSink&)>> events_;
    KeyboardState keys_;  // the keymap, the keys down, the repeat
    platform::Point pointer_;
    HeldArrow arrow_;  // the pointer's image over the dialogs

    Fonts fonts_;
};

}  // namespace wayland
