// The held module's windows and pictures: each window drawn in a buffer of
// its own, at the largest output's scale; each change marked in screen
// coordinates on every output's two buffers; a frame composed (black, the
// saver, the dialogs in the order shown) into a buffer the compositor has
// let go of, and named to the holder, before each sleep.
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hardening/process_hardening.h"
#include "platform/wayland/wayland_held_module.h"

namespace wayland {
namespace {

using wayland_hold::Record;
using wayland_hold::ToHolder;

// Beyond this many rectangles a buffer's missing part is their bounding box.
constexpr std::size_t kMissingRects = 16;

platform::Rect Shift(platform::Rect r, int x, int y) { return {r.left + x, r.top + y, r.right + x, r.bottom + y}; }

void AddRect(std::vector<platform::Rect>& rects, platform::Rect r) {
    if (pixels::IsEmpty(r)) return;
    for (platform::Rect& kept : rects) {
        if (!pixels::IsEmpty(pixels::Intersect(kept, r))) {
            kept = pixels::Union(kept, r);
            return;
        }
    }
    if (rects.size() >= kMissingRects) {
        for (const platform::Rect& kept : rects) r = pixels::Union(r, kept);
        rects.assign(1, r);
        return;
    }
    rects.push_back(r);
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

HeldModuleBackend::~HeldModuleBackend() {
    for (HeldOutput& output : outputs_)
        if (output.pool != nullptr) munmap(output.pool, output.poolBytes);
}

std::uint32_t HeldModuleBackend::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

bool HeldModuleBackend::Open(int channel) {
    channel_ = channel;
    // the greeting and the outputs are in the channel before this process starts
    if (!Read(true, 5000) || outputs_.empty()) return false;
    return true;
}

int HeldModuleBackend::Finish(int exitCode) {
    constexpr int kExitHolderLost = 4;
    if (exitCode != 0 || saver_ != 0) return exitCode == 0 ? kExitHolderLost : exitCode;
    Record unlocked;
    unlocked.kind = static_cast<std::uint8_t>(ToHolder::Unlocked);
    wayland_hold::Send(channel_, unlocked);
    return 0;
}

void HeldModuleBackend::HolderLost(const char* why) {
    std::fprintf(stderr, "scurrimps: %s\n", why);
    std::_Exit(4);
}

void HeldModuleBackend::GuardLockedProcess() {
    guarded_ = true;
    hardening::HardenLockProcess([this] {
        const std::string characters = hardening::AllDialogCharacters();
        for (int points : {8, 10})
            for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
    });
}

void HeldModuleBackend::WrongAttemptRecorded(unsigned count) {
    Record record;
    record.kind = static_cast<std::uint8_t>(ToHolder::WrongAttempt);
    record.value[0] = count;
    wayland_hold::Send(channel_, record);
}

bool HeldModuleBackend::CarriedWrongAttempts(unsigned* count, std::uint32_t* sinceMs) {
    if (carriedAttempts_ == 0) return false;
    *count = carriedAttempts_;
    *sinceMs = carriedSinceMs_;
    return true;
}

int HeldModuleBackend::Scale() const {
    int scale = 1;
    for (const HeldOutput& output : outputs_) scale = std::max(scale, output.scale);
    return scale;
}

platform::Point HeldModuleBackend::Origin() const {
    return outputs_.empty() ? platform::Point{} : platform::Point{outputs_.front().x, outputs_.front().y};
}

platform::ScreenLayout HeldModuleBackend::Screen() {
    platform::ScreenLayout layout;
    const platform::Point origin = Origin();
    for (const HeldOutput& output : outputs_) layout.monitors.push_back(Shift(output.Logical(), -origin.x, -origin.y));
    if (layout.monitors.empty()) layout.monitors.push_back(platform::Rect{0, 0, 640, 480});
    layout.primary = platform::Size{layout.monitors.front().Width(), layout.monitors.front().Height()};
    layout.desktop = layout.monitors.front();
    for (const platform::Rect& m : layout.monitors) layout.desktop = pixels::Union(layout.desktop, m);
    return layout;
}

HeldModuleBackend::Window* HeldModuleBackend::Find(platform::NativeWindow window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

platform::NativeWindow HeldModuleBackend::CreateWindow(const platform::WindowSpec& spec) {
    // nothing but the saver and the dialogs over it shows in a lock
    if (spec.role == platform::WindowRole::Managed && saver_ != 0) return 0;
    const platform::NativeWindow native = nextNative_++;
    Window& window = windows_[native];
    window.spec = spec;
    window.bounds = spec.bounds;
    if (spec.role == platform::WindowRole::Saver) saver_ = native;
    Resize(window);
    return native;
}

void HeldModuleBackend::Resize(Window& window) {
    window.scale = Scale();
    const std::size_t width = static_cast<std::size_t>(std::max(0, window.bounds.Width() * window.scale));
    const std::size_t height = static_cast<std::size_t>(std::max(0, window.bounds.Height() * window.scale));
    window.pixels.assign(width * height, 0u);
}

void HeldModuleBackend::DestroyWindow(platform::NativeWindow native) {
    Window* window = Find(native);
    if (window == nullptr) return;
    ShowWindow(native, false);
    windows_.erase(native);
    if (native == saver_) saver_ = 0;
    if (active_ == native) active_ = 0;
}

void HeldModuleBackend::ShowWindow(platform::NativeWindow native, bool visible) {
    Window* window = Find(native);
    if (window == nullptr) return;
    const auto at = std::find(stack_.begin(), stack_.end(), native);
    if ((at != stack_.end()) == visible) return;
    if (visible) {
        // a dialog shown goes above every other; the saver stays at the bottom
        if (native == saver_) {
            stack_.insert(stack_.begin(), native);
        } else {
            stack_.push_back(native);
        }
        Expose(native);
    } else {
        stack_.erase(at);
    }
    Damage(window->bounds);
}

void HeldModuleBackend::Expose(platform::NativeWindow native) {
    Window* window = Find(native);
    if (window == nullptr) return;
    const platform::Rect area{0, 0, window->bounds.Width(), window->bounds.Height()};
    Queue([native, area](platform::EventSink& sink) { sink.OnExpose(native, area); });
}

void HeldModuleBackend::MoveWindow(platform::NativeWindow native, platform::Rect bounds) {
    Window* window = Find(native);
    if (window == nullptr) return;
    const bool resized = bounds.Width() != window->bounds.Width() || bounds.Height() != window->bounds.Height();
    const bool shown = std::find(stack_.begin(), stack_.end(), native) != stack_.end();
    if (shown) Damage(window->bounds);
    window->bounds = bounds;
    if (resized) {
        Resize(*window);
        if (shown) Expose(native);
    }
    if (shown) Damage(bounds);
}

void HeldModuleBackend::Activate(platform::NativeWindow native) {
    if (Find(native) != nullptr) active_ = native;
}

void HeldModuleBackend::SetCursorPos(platform::Point screen) {
    const platform::Rect desktop = Screen().desktop;
    pointer_ = platform::Point{std::clamp(screen.x, desktop.left, desktop.right - 1),
                               std::clamp(screen.y, desktop.top, desktop.bottom - 1)};
}

pixels::Canvas HeldModuleBackend::CanvasOf(Window& window) {
    if (window.pixels.empty()) return {};
    const int width = window.bounds.Width() * window.scale;
    return pixels::Canvas{window.pixels.data(), width, window.bounds.Height() * window.scale, width,
                          window.scale * pixels::kScaleUnit, {}};
}

// A change in a window's buffer, as the screen's rectangle it covers.
void HeldModuleBackend::Drawn(const Window& window, platform::Rect device) {
    if (pixels::IsEmpty(device)) return;
    const int s = window.scale;
    const platform::Rect logical{FloorDiv(device.left, s), FloorDiv(device.top, s), FloorDiv(device.right + s - 1, s),
                                 FloorDiv(device.bottom + s - 1, s)};
    Damage(Shift(logical, window.bounds.left, window.bounds.top));
}

void HeldModuleBackend::Damage(platform::Rect screen) {
    for (HeldOutput& output : outputs_) {
        for (Slot& slot : output.slots) AddRect(slot.missing, screen);
        AddRect(output.fresh, screen);
    }
}

void HeldModuleBackend::FillRect(platform::NativeWindow native, platform::Rect area, platform::Color color,
                                 platform::Rect clip) {
    if (Window* window = Find(native)) Drawn(*window, pixels::Fill(CanvasOf(*window), area, color, clip));
}

void HeldModuleBackend::CopyMono(platform::NativeWindow native, const platform::MonoImage& image, int sourceX,
                                 int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                                 platform::Rect clip) {
    if (Window* window = Find(native)) {
        Drawn(*window, pixels::CopyMono(CanvasOf(*window), image, sourceX, sourceY, dest, one, zero, clip));
    }
}

void HeldModuleBackend::DrawPixels(platform::NativeWindow native, const std::uint32_t* colours, int width, int height,
                                   platform::Point dest, platform::Rect clip) {
    if (Window* window = Find(native)) {
        Drawn(*window, pixels::DrawPixels(CanvasOf(*window), colours, width, height, dest, clip));
    }
}

platform::FontMetrics HeldModuleBackend::MeasureFont(const platform::FontSpec& font) {
    return fonts_.Measure(font, Scale() * pixels::kScaleUnit);
}

int HeldModuleBackend::TextWidth(const platform::FontSpec& font, std::string_view utf8) {
    return fonts_.Width(font, utf8, Scale() * pixels::kScaleUnit);
}

void HeldModuleBackend::DrawText(platform::NativeWindow native, const platform::FontSpec& font, platform::Point origin,
                                 std::string_view utf8, platform::Color color, platform::Rect clip) {
    if (Window* window = Find(native)) Drawn(*window, fonts_.Draw(CanvasOf(*window), font, origin, utf8, color, clip));
}

// An output of a new scale: every window drawn again at the largest one.
void HeldModuleBackend::Rescale() {
    const int scale = Scale();
    bool changed = false;
    for (auto& [native, window] : windows_) {
        if (window.scale == scale) continue;
        changed = true;
        Resize(window);
        if (std::find(stack_.begin(), stack_.end(), native) != stack_.end()) Expose(native);
    }
    if (changed && guarded_) {
        const std::string characters = hardening::AllDialogCharacters();
        for (int points : {8, 10})
            for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
    }
}

// Each output's changes since its free buffer was last drawn, composed
// into it and named to the holder; a buffer the compositor holds waits.
void HeldModuleBackend::SendFrames() {
    const platform::Point origin = Origin();
    for (HeldOutput& output : outputs_) {
        if (output.pool == nullptr) continue;
        const platform::Rect here = Shift(output.Logical(), -origin.x, -origin.y);
        for (int i = 0; i < wayland_hold::kPoolBuffers; ++i) {
            Slot& slot = output.slots[i];
            if (slot.busy) continue;
            // each part that changed, told before the frame; the frame
            // itself names them all together
            Record part;
            part.output = output.id;
            part.value[0] = static_cast<std::uint32_t>(i);
            part.value[1] = output.serial;
            const int s = output.scale;
            const auto device = [&](platform::Rect r) {
                part.value[2] = static_cast<std::uint32_t>((r.left - here.left) * s);
                part.value[3] = static_cast<std::uint32_t>((r.top - here.top) * s);
                part.value[4] = static_cast<std::uint32_t>(std::min(output.width, (r.right - here.left) * s));
                part.value[5] = static_cast<std::uint32_t>(std::min(output.height, (r.bottom - here.top) * s));
            };
            // the buffer brought up to date; the compositor told only what
            // changed since the frame before
            for (const platform::Rect& r : slot.missing) {
                const platform::Rect inside = pixels::Intersect(r, here);
                if (!pixels::IsEmpty(inside)) Compose(output, i, inside);
            }
            slot.missing.clear();
            platform::Rect changed{};
            std::vector<platform::Rect> parts;
            for (const platform::Rect& r : output.fresh) {
                const platform::Rect inside = pixels::Intersect(r, here);
                if (pixels::IsEmpty(inside)) continue;
                changed = pixels::Union(changed, inside);
                parts.push_back(inside);
            }
            output.fresh.clear();
            if (pixels::IsEmpty(changed)) break;
            part.kind = static_cast<std::uint8_t>(ToHolder::Damage);
            for (const platform::Rect& r : parts) {
                device(r);
                if (!wayland_hold::Send(channel_, part)) HolderLost("the holder does not listen");
            }
            part.kind = static_cast<std::uint8_t>(ToHolder::Frame);
            device(changed);
            slot.busy = true;
            if (!wayland_hold::Send(channel_, part)) HolderLost("the holder does not listen");
            break;
        }
    }
}

// The screen's rectangle screen (inside the output) into one of its
// buffers: black, then each window shown, bottom first.
void HeldModuleBackend::Compose(HeldOutput& output, int slot, platform::Rect screen) {
    const platform::Point origin = Origin();
    const int s = output.scale;
    const int left = (screen.left + origin.x - output.x) * s, top = (screen.top + origin.y - output.y) * s;
    const int right = std::min(output.width, (screen.right + origin.x - output.x) * s);
    const int bottom = std::min(output.height, (screen.bottom + origin.y - output.y) * s);
    if (left >= right || top >= bottom || left < 0 || top < 0) return;
    std::uint32_t* buffer = output.pool + static_cast<std::size_t>(slot) * output.width * output.height;
    for (int y = top; y < bottom; ++y)
        std::fill(buffer + static_cast<std::size_t>(y) * output.width + left,
                  buffer + static_cast<std::size_t>(y) * output.width + right, 0u);
    for (platform::NativeWindow native : stack_) {
        const Window* window = Find(native);
        if (window == nullptr || window->pixels.empty()) continue;
        const int ws = window->scale;
        const int width = window->bounds.Width() * ws, height = window->bounds.Height() * ws;
        // the window's place in the output's pixels
        const int wl = (window->bounds.left + origin.x - output.x) * s;
        const int wt = (window->bounds.top + origin.y - output.y) * s;
        const platform::Rect area = pixels::Intersect(
            {left, top, right, bottom}, {wl, wt, wl + window->bounds.Width() * s, wt + window->bounds.Height() * s});
        if (pixels::IsEmpty(area)) continue;
        for (int y = area.top; y < area.bottom; ++y) {
            const int wy = std::min(height - 1, (y - wt) * ws / s);
            std::uint32_t* to = buffer + static_cast<std::size_t>(y) * output.width;
            const std::uint32_t* from = window->pixels.data() + static_cast<std::size_t>(wy) * width;
            if (ws == s) {
                std::memcpy(to + area.left, from + (area.left - wl), static_cast<std::size_t>(area.Width()) * 4);
                continue;
            }
            for (int x = area.left; x < area.right; ++x) to[x] = from[std::min(width - 1, (x - wl) * ws / s)];
        }
    }
}

bool HeldModuleBackend::Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) {
    Read(false, 0);
    RepeatDue();
    if (events_.empty()) {
        SendFrames();
        int timeout = -1;
        if (deadline) timeout = std::max(0, static_cast<int>(static_cast<std::int32_t>(*deadline - Now())));
        if (keys_.repeating) {
            const int left = std::max(0, static_cast<int>(static_cast<std::int32_t>(keys_.repeatAt - Now())));
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (timeout != 0) Read(true, timeout);
        RepeatDue();
    }
    while (!events_.empty()) {
        auto event = std::move(events_.front());
        events_.pop_front();
        event(sink);
    }
    SendFrames();
    TellCursor();
    return true;
}

}  // namespace wayland
