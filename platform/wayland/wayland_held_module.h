// A Wayland lock's module process. Its holder holds the compositor's lock,
// the outputs and the seat; this process has no connection of its own. It
// draws into the output buffers the holder shares with it, at each output's
// scale (fractional ones too), and tells the holder which part changed; it
// draws only into a buffer that the compositor does not hold. The saver
// draws straight into them, clipped by the dialogs over it, and has no
// picture of its own: a part that a dialog uncovers is exposed for it to
// paint again, as an X server without backing store does. The dialogs (the
// newest on top) keep small pictures of their own, composed over it. The
// keys come raw, with the keymap, and are read here with xkbcommon.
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
        // a dialog's picture, at the primary output's scale and on its grid
        // (its corner's place there); the saver has none
        int scale120 = pixels::kScaleUnit;
        platform::Point grid;
        int width = 0, height = 0;  // its own pixels
        std::vector<std::uint32_t> pixels;
    };
    struct Slot {
        bool busy = false;                    // the compositor holds it
        std::vector<platform::Rect> missing;  // its pixels drawn since in the other buffer
    };
    struct HeldOutput {
        std::uint16_t id = 0;
        std::uint32_t serial = 0;
        int width = 0, height = 0;         // the buffers', in their own pixels
        int scale120 = pixels::kScaleUnit;  // theirs
        int x = 0, y = 0;                  // in the layout, logical
        int logicalWidth = 0, logicalHeight = 0;
        std::uint32_t* pool = nullptr;
        std::size_t poolBytes = 0;
        Slot slots[wayland_hold::kPoolBuffers];
        int back = 0;          // the buffer drawn in
        bool gaveUp = false;   // waited for a buffer in vain: none until one is let go of
        std::vector<platform::Rect> fresh;  // its pixels changed since the last frame sent: its damage
        std::vector<platform::Rect> lost;   // screen: drawing that found both buffers held
        platform::Rect Logical() const { return {x, y, x + logicalWidth, y + logicalHeight}; }
    };

    // wayland_held_module.cpp
    Window* Find(platform::NativeWindow window);
    bool Shown(platform::NativeWindow window) const;
    pixels::Canvas CanvasOf(Window& window);
    platform::Rect ScreenOf(const HeldOutput& output) const;
    pixels::Canvas OutputCanvas(const HeldOutput& output, std::uint32_t* buffer) const;
    void Resize(Window& window);
    void Expose(platform::NativeWindow native, platform::Rect area);
    int DialogScale() const;  // in 120ths: the primary output's
    platform::Point Origin() const;  // the primary output's corner in the layout
    void Rescale();
    void AwaitBuffers();
    std::uint32_t* Back(HeldOutput& output);
    void Written(HeldOutput& output, platform::Rect device);
    template <class Draw>
    void Paint(platform::NativeWindow native, platform::Rect reach, platform::Rect clip, const Draw& draw);
    void ComposeDialogs(platform::Rect screen);
    void CopyDialog(HeldOutput& output, std::uint32_t* buffer, const Window& dialog, platform::Rect screen);
    void Refresh(HeldOutput& output, platform::Rect screen);
    void Refresh(platform::Rect screen);
    void SendFrames();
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
