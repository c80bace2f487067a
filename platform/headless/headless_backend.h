// The headless backend's Backend: a virtual clock, screen and cursor, native
// windows that are pixel buffers, and input that tests queue in advance.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "platform/pixels/pixel_canvas.h"

namespace headless {

// One entry of the input queue. kind decides which fields Deliver reads: key for Key; screen for
// Motion; screen, button and down for Button; window and down for Focus; window and size for
// Resize; none for ScreenChange. The others keep their defaults.
struct PendingInput {
    enum Kind { Key, Motion, Button, Focus, Resize, ScreenChange } kind = Key;
    platform::KeyEvent key;
    platform::Point screen;
    // 1 is the left button, as QueueClick uses it.
    int button = 0;
    // For Button, pressed; for Focus, gained. A key has its own flag in key.down, and this one is
    // not read for it.
    bool down = false;
    HWND window;  // Focus: the window whose native window gains or loses it; Resize: the one resized
    platform::Size size;  // Resize: its new size
};

// One native window. pixels holds exactly width * height entries, and the two sizes are those of
// spec.bounds with negatives raised to 0; CreateWindow and MoveWindow keep these in step, and code
// that changes one must change all.
struct NativeRecord {
    platform::WindowSpec spec;
    // Only noted: the drawing calls do not look at it, so a hidden window's pixels change as well.
    bool visible = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class HeadlessBackend final : public platform::Backend {
public:
    void Reset(int screenWidth, int screenHeight);

    std::uint32_t Now() override { return clock_; }
    platform::ScreenLayout Screen() override { return screen_; }

    platform::NativeWindow CreateWindow(const platform::WindowSpec& spec) override;
    void DestroyWindow(platform::NativeWindow window) override;
    void ShowWindow(platform::NativeWindow window, bool visible) override;
    void MoveWindow(platform::NativeWindow window, platform::Rect bounds) override;
    void SetTitle(platform::NativeWindow window, const std::string& title) override;
    void Activate(platform::NativeWindow window) override { activated_ = window; }
    bool InputGrabbed(platform::NativeWindow) override { return inputHeld_; }
    platform::NativeWindow ForeignActiveWindow() override;
    bool WindowManagerDecorates() override { return windowManager_; }
    bool BeginWindowDrag(platform::NativeWindow window, int edges) override;
    void Beep() override { ++beeps_; }
    bool CapsLockOn() override { return capsLock_; }

    platform::Point CursorPos() override {
        ++cursorQueries_;
        return cursor_;
    }
    platform::Point CursorPosSeen() override { return cursor_; }
    platform::Point Cursor() const { return cursor_; }
    int CursorQueries() const { return cursorQueries_; }
    void SetCursorPos(platform::Point screen) override { cursor_ = OnScreen(screen); }

    void FillRect(platform::NativeWindow window, platform::Rect area, platform::Color color,
                  platform::Rect clip) override;
    void CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX,
                  int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                  platform::Rect clip) override;
    // Nothing to do: CopyMono reads the image it is given on each call and keeps none of it but
    // the id.
    void ForgetImage(std::uint32_t) override {}
    void DrawPixels(platform::NativeWindow window, const std::uint32_t* pixels, int width, int height,
                    platform::Point dest, platform::Rect clip) override;
    platform::FontMetrics MeasureFont(const platform::FontSpec& font) override;
    int TextWidth(const platform::FontSpec& font, std::string_view utf8) override;
    void DrawText(platform::NativeWindow window, const platform::FontSpec& font, platform::Point origin,
                  std::string_view utf8, platform::Color color, platform::Rect clip) override;

    // The deadline is a time on the virtual clock, not a duration; without one there is no timer
    // to wait for. The result is true on every path, the one that posts WM_QUIT included.
    bool Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) override;

    // What tests script and read.
    void Advance(std::uint32_t ms) { clock_ += ms; }
    void Queue(const PendingInput& input) { pending_.push_back(input); }
    bool InputPending() const { return !pending_.empty(); }
    void SetIdle(std::function<bool()> handler) { idle_ = std::move(handler); }
    std::vector<Copy>& Copies() { return copies_; }
    const NativeRecord* Find(platform::NativeWindow window) const;
    platform::NativeWindow Activated() const { return activated_; }
    platform::Point OnScreen(platform::Point p) const;
    void SetWindowManager(bool decorates) { windowManager_ = decorates; }
    void SetForeignActive(platform::NativeWindow native) { foreignActive_ = native; }
    void SetScreen(const platform::ScreenLayout& layout);
    void SetInputHeld(bool held) { inputHeld_ = held; }
    void SetPlacesWindows(bool places) { placesWindows_ = places; }
    const std::vector<HandedDrag>& Drags() const { return drags_; }

private:
    NativeRecord* FindRecord(platform::NativeWindow window);
    static pixels::Canvas CanvasOf(NativeRecord& record);
    void Deliver(platform::EventSink& sink, const PendingInput& input);

    std::uint32_t clock_ = 0;
    platform::ScreenLayout screen_{{640, 480}, {0, 0, 640, 480}, {{0, 0, 640, 480}}};
    platform::Point cursor_{320, 240};
    int cursorQueries_ = 0;  // CursorPos asked, as a display would be
    std::map<platform::NativeWindow, NativeRecord> windows_;
    platform::NativeWindow nextNative_ = 1;
    platform::NativeWindow activated_ = 0;
    std::deque<PendingInput> pending_;
    std::function<bool()> idle_;
    std::vector<Copy> copies_;
    bool windowManager_ = false;
    platform::NativeWindow foreignActive_ = 0;
    bool inputHeld_ = true;
    bool placesWindows_ = false;
    std::vector<HandedDrag> drags_;

public:
    int Beeps() const { return beeps_; }
    void SetCapsLock(bool on) { capsLock_ = on; }
    // Handed to poll as it is: 0 only looks, and a negative value waits without limit.
    void SetDescriptorWait(int ms) { descriptorWaitMs_ = ms; }

private:
    // Waits up to ms of real time for a watched descriptor; true when one had
    // something to read.
    bool PollDescriptors(platform::EventSink& sink, int ms);

    int beeps_ = 0;
    bool capsLock_ = false;
    // May name the constant declared after it, because default member initialisers are compiled as
    // if the class were complete.
    int descriptorWaitMs_ = kDefaultDescriptorWaitMs;
    static constexpr int kDefaultDescriptorWaitMs = 10000;
};

HeadlessBackend& TheBackend();

}  // namespace headless
