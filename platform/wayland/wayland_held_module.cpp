// The held module's windows and what they draw. The saver draws straight
// into each output's free buffer, at that output's scale and clipped by
// the dialogs shown over it; a dialog draws into a picture of its own, at
// the primary output's scale and on its grid, which is copied into the
// buffers under it. A part that a dialog uncovers is made black and
// exposed for the saver to paint again. Every change is marked on the
// other buffer, which copies it from this one before it is drawn in next,
// and is named to the holder before each sleep.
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

static_assert(wayland_hold::kPoolBuffers == 2, "a buffer drawn in, and the other");

// Beyond this many rectangles a list of changes is their bounding box; a
// frame names fewer parts than the 64 the holder takes.
constexpr std::size_t kMostRects = 60;
// How long a drawing waits for the compositor to let go of a buffer: it
// does so as soon as the one sent after it is shown.
constexpr int kBufferWaitMs = 100;

platform::Rect Shift(platform::Rect r, int x, int y) { return {r.left + x, r.top + y, r.right + x, r.bottom + y}; }

// The parts of each piece that cut does not cover.
void Subtract(std::vector<platform::Rect>& pieces, platform::Rect cut) {
    std::vector<platform::Rect> kept;
    for (const platform::Rect& r : pieces) {
        const platform::Rect both = pixels::Intersect(r, cut);
        if (pixels::IsEmpty(both)) {
            kept.push_back(r);
            continue;
        }
        const platform::Rect parts[] = {{r.left, r.top, r.right, both.top},
                                        {r.left, both.bottom, r.right, r.bottom},
                                        {r.left, both.top, both.left, both.bottom},
                                        {both.right, both.top, r.right, both.bottom}};
        for (const platform::Rect& part : parts)
            if (!pixels::IsEmpty(part)) kept.push_back(part);
    }
    pieces = std::move(kept);
}

void CopyRect(const std::uint32_t* from, std::uint32_t* to, int stride, platform::Rect r) {
    for (int y = r.top; y < r.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                               static_cast<std::size_t>(r.left);
        std::memcpy(to + at, from + at, static_cast<std::size_t>(r.Width()) * 4);
    }
}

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

int HeldModuleBackend::DialogScale() const {
    return outputs_.empty() ? pixels::kScaleUnit : outputs_.front().scale120;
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

bool HeldModuleBackend::Shown(platform::NativeWindow window) const {
    return std::find(stack_.begin(), stack_.end(), window) != stack_.end();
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

// A dialog's picture anew, black, for its size and place at the dialogs'
// scale; the saver keeps none.
void HeldModuleBackend::Resize(Window& window) {
    window.scale120 = DialogScale();
    window.grid = platform::Point{window.bounds.left, window.bounds.top};
    window.pixels.clear();
    window.width = window.height = 0;
    if (&window == Find(saver_)) return;
    const platform::Size size = pixels::DeviceSizeOf(
        {std::max(0, window.bounds.Width()), std::max(0, window.bounds.Height())}, window.scale120, window.grid);
    window.width = std::max(0, size.width);
    window.height = std::max(0, size.height);
    window.pixels.assign(static_cast<std::size_t>(window.width) * static_cast<std::size_t>(window.height), 0u);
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
    AwaitBuffers();
    Window* window = Find(native);
    if (window == nullptr || Shown(native) == visible) return;
    const platform::Rect area{0, 0, window->bounds.Width(), window->bounds.Height()};
    if (!visible) {
        stack_.erase(std::find(stack_.begin(), stack_.end(), native));
        Refresh(window->bounds);
        return;
    }
    // a dialog shown goes above every other; the saver stays at the bottom
    if (native == saver_) {
        stack_.insert(stack_.begin(), native);
    } else {
        stack_.push_back(native);
        ComposeDialogs(window->bounds);
    }
    Expose(native, area);
}

void HeldModuleBackend::Expose(platform::NativeWindow native, platform::Rect area) {
    if (pixels::IsEmpty(area)) return;
    Queue([native, area](platform::EventSink& sink) { sink.OnExpose(native, area); });
}

void HeldModuleBackend::MoveWindow(platform::NativeWindow native, platform::Rect bounds) {
    AwaitBuffers();
    Window* window = Find(native);
    if (window == nullptr) return;
    const platform::Rect before = window->bounds;
    const bool resized = bounds.Width() != before.Width() || bounds.Height() != before.Height();
    window->bounds = bounds;
    // at a fractional scale a new place on the grid is a new picture
    const bool regrid = native != saver_ && !pixels::IsWholeScale(window->scale120) &&
                        (bounds.left != before.left || bounds.top != before.top);
    if (resized || regrid) Resize(*window);
    if (!Shown(native)) return;
    if (native == saver_) {
        Refresh(pixels::Union(before, bounds));
        return;
    }
    Refresh(before);
    ComposeDialogs(bounds);
    if (resized || regrid) Expose(native, {0, 0, bounds.Width(), bounds.Height()});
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
    return pixels::Canvas{window.pixels.data(), window.width, window.height, window.width, window.scale120,
                          window.grid};
}

platform::Rect HeldModuleBackend::ScreenOf(const HeldOutput& output) const {
    const platform::Point origin = Origin();
    return Shift(output.Logical(), -origin.x, -origin.y);
}

// An output's buffer, its corner at the output's.
pixels::Canvas HeldModuleBackend::OutputCanvas(const HeldOutput& output, std::uint32_t* buffer) const {
    return pixels::Canvas{buffer, output.width, output.height, output.width, output.scale120, {}};
}

// Before a drawing: an output whose two buffers the compositor holds has
// the one shown before the last let go of as soon as the last is shown;
// that is waited for, a short while, reading the holder meanwhile. An
// output that does not let go in that time is not waited for again until
// it does; what is drawn on it meanwhile is exposed again then.
void HeldModuleBackend::AwaitBuffers() {
    const auto held = [](const HeldOutput& output) {
        return output.pool != nullptr && !output.gaveUp && output.slots[0].busy && output.slots[1].busy;
    };
    if (std::none_of(outputs_.begin(), outputs_.end(), held)) return;
    const std::uint32_t until = Now() + kBufferWaitMs;
    while (std::any_of(outputs_.begin(), outputs_.end(), held)) {
        const int left = static_cast<int>(static_cast<std::int32_t>(until - Now()));
        pollfd fd{channel_, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, left) <= 0) break;
        Read(false, 0);
    }
    for (HeldOutput& output : outputs_)
        if (held(output)) output.gaveUp = true;
}

// The buffer to draw in, up to date: the one drawn in, or when the
// compositor holds it, the other, which first copies what it missed
// (reading a buffer that the compositor holds changes nothing there).
// nullptr while the compositor holds both.
std::uint32_t* HeldModuleBackend::Back(HeldOutput& output) {
    if (output.pool == nullptr) return nullptr;
    const std::size_t size = static_cast<std::size_t>(output.width) * static_cast<std::size_t>(output.height);
    std::uint32_t* drawn = output.pool + static_cast<std::size_t>(output.back) * size;
    if (!output.slots[output.back].busy) return drawn;
    const int other = 1 - output.back;
    Slot& next = output.slots[other];
    if (next.busy) return nullptr;
    std::uint32_t* buffer = output.pool + static_cast<std::size_t>(other) * size;
    for (const platform::Rect& r : next.missing) CopyRect(drawn, buffer, output.width, r);
    next.missing.clear();
    output.back = other;
    return buffer;
}

// A change in the buffer drawn in, in its own pixels.
void HeldModuleBackend::Written(HeldOutput& output, platform::Rect device) {
    device = pixels::Intersect(device, {0, 0, output.width, output.height});
    if (pixels::IsEmpty(device)) return;
    pixels::AddRect(output.fresh, device, kMostRects);
    pixels::AddRect(output.slots[1 - output.back].missing, device, kMostRects);
}

// One drawing on a window, within reach and clip. draw(canvas, offset,
// clip) draws with the window's coordinates moved by offset, clipped to clip
// in the canvas's logical coordinates, and answers the canvas's pixels it
// changed.
template <class Draw>
void HeldModuleBackend::Paint(platform::NativeWindow native, platform::Rect reach, platform::Rect clip,
                              const Draw& draw) {
    AwaitBuffers();  // may take records, and with them new outputs
    Window* window = Find(native);
    if (window == nullptr) return;
    const platform::Rect inside =
        pixels::Intersect(pixels::Intersect(clip, reach), {0, 0, window->bounds.Width(), window->bounds.Height()});
    if (pixels::IsEmpty(inside)) return;
    if (native != saver_) {
        const pixels::Canvas canvas = CanvasOf(*window);
        const platform::Rect device = draw(canvas, platform::Point{}, inside);
        if (pixels::IsEmpty(device) || !Shown(native)) return;
        const platform::Rect logical{pixels::LogicalX(canvas, device.left), pixels::LogicalY(canvas, device.top),
                                     pixels::LogicalX(canvas, device.right - 1) + 1,
                                     pixels::LogicalY(canvas, device.bottom - 1) + 1};
        ComposeDialogs(Shift(logical, window->bounds.left, window->bounds.top));
        return;
    }
    if (!Shown(native)) return;
    const platform::Rect wanted = Shift(inside, window->bounds.left, window->bounds.top);
    for (HeldOutput& output : outputs_) {
        const platform::Rect here = ScreenOf(output);
        std::vector<platform::Rect> pieces{pixels::Intersect(wanted, here)};
        if (pixels::IsEmpty(pieces.front())) continue;
        // the saver is under every other window shown
        for (platform::NativeWindow above : stack_)
            if (above != saver_) Subtract(pieces, Find(above)->bounds);
        if (pieces.empty()) continue;
        std::uint32_t* buffer = Back(output);
        if (buffer == nullptr) {
            for (const platform::Rect& piece : pieces) pixels::AddRect(output.lost, piece, kMostRects);
            continue;
        }
        const pixels::Canvas canvas = OutputCanvas(output, buffer);
        const platform::Point offset{window->bounds.left - here.left, window->bounds.top - here.top};
        for (const platform::Rect& piece : pieces) Written(output, draw(canvas, offset, Shift(piece, -here.left, -here.top)));
    }
}

void HeldModuleBackend::FillRect(platform::NativeWindow native, platform::Rect area, platform::Color color,
                                 platform::Rect clip) {
    Paint(native, area, clip, [&](const pixels::Canvas& canvas, platform::Point at, platform::Rect inside) {
        return pixels::Fill(canvas, Shift(area, at.x, at.y), color, inside);
    });
}

void HeldModuleBackend::CopyMono(platform::NativeWindow native, const platform::MonoImage& image, int sourceX,
                                 int sourceY, platform::Rect dest, platform::Color one, platform::Color zero,
                                 platform::Rect clip) {
    Paint(native, dest, clip, [&](const pixels::Canvas& canvas, platform::Point at, platform::Rect inside) {
        return pixels::CopyMono(canvas, image, sourceX, sourceY, Shift(dest, at.x, at.y), one, zero, inside);
    });
}

void HeldModuleBackend::DrawPixels(platform::NativeWindow native, const std::uint32_t* colours, int width, int height,
                                   platform::Point dest, platform::Rect clip) {
    const platform::Rect reach{dest.x, dest.y, dest.x + width, dest.y + height};
    Paint(native, reach, clip, [&](const pixels::Canvas& canvas, platform::Point at, platform::Rect inside) {
        return pixels::DrawPixels(canvas, colours, width, height, {dest.x + at.x, dest.y + at.y}, inside);
    });
}

platform::FontMetrics HeldModuleBackend::MeasureFont(const platform::FontSpec& font) {
    return fonts_.Measure(font, DialogScale());
}

int HeldModuleBackend::TextWidth(const platform::FontSpec& font, std::string_view utf8) {
    return fonts_.Width(font, utf8, DialogScale());
}

void HeldModuleBackend::DrawText(platform::NativeWindow native, const platform::FontSpec& font, platform::Point origin,
                                 std::string_view utf8, platform::Color color, platform::Rect clip) {
    Paint(native, clip, clip, [&](const pixels::Canvas& canvas, platform::Point at, platform::Rect inside) {
        return fonts_.Draw(canvas, font, {origin.x + at.x, origin.y + at.y}, utf8, color, inside);
    });
}

// The dialogs shown over the screen's rectangle, bottom first, into every
// output's buffer under it.
void HeldModuleBackend::ComposeDialogs(platform::Rect screen) {
    for (HeldOutput& output : outputs_) {
        const platform::Rect part = pixels::Intersect(screen, ScreenOf(output));
        if (pixels::IsEmpty(part)) continue;
        std::uint32_t* buffer = Back(output);
        if (buffer == nullptr) {
            pixels::AddRect(output.lost, part, kMostRects);
            continue;
        }
        for (platform::NativeWindow native : stack_) {
            const Window* dialog = Find(native);
            if (native != saver_ && dialog != nullptr && !dialog->pixels.empty()) CopyDialog(output, buffer, *dialog, part);
        }
    }
}

// The part of a dialog's picture in the screen's rectangle, into an output's
// buffer: pixel for pixel where the dialog was drawn for this output's scale
// and place, else each of the output's pixels from the dialog's cell under it.
void HeldModuleBackend::CopyDialog(HeldOutput& output, std::uint32_t* buffer, const Window& dialog,
                                   platform::Rect screen) {
    const platform::Rect here = ScreenOf(output);
    const platform::Rect area = pixels::Intersect(pixels::Intersect(screen, dialog.bounds), here);
    if (pixels::IsEmpty(area)) return;
    const pixels::Canvas to = OutputCanvas(output, buffer);
    const platform::Rect device =
        pixels::Intersect(pixels::ToDevice(to, Shift(area, -here.left, -here.top)), {0, 0, output.width, output.height});
    if (pixels::IsEmpty(device)) return;
    const platform::Point at{dialog.bounds.left - here.left, dialog.bounds.top - here.top};  // on the output
    const pixels::Canvas from{const_cast<std::uint32_t*>(dialog.pixels.data()), dialog.width, dialog.height,
                              dialog.width, dialog.scale120, dialog.grid};
    const bool aligned = dialog.scale120 == output.scale120 &&
                         (pixels::IsWholeScale(dialog.scale120) || (at.x == dialog.grid.x && at.y == dialog.grid.y));
    const auto source = [](const pixels::Canvas& out, const pixels::Canvas& in, int pixel, int origin, bool across) {
        // the output's pixel's cell in the dialog, and the same place in that cell there
        const int cell = (across ? pixels::LogicalX(out, pixel) : pixels::LogicalY(out, pixel)) - origin;
        const int start = across ? pixels::DeviceX(in, cell) : pixels::DeviceY(in, cell);
        const int end = across ? pixels::DeviceX(in, cell + 1) : pixels::DeviceY(in, cell + 1);
        const int into = pixel - (across ? pixels::DeviceX(out, cell + origin) : pixels::DeviceY(out, cell + origin));
        return std::clamp(start + std::min(into, std::max(0, end - start - 1)), 0,
                          (across ? in.width : in.height) - 1);
    };
    const int dx = pixels::DeviceX(to, at.x), dy = pixels::DeviceY(to, at.y);
    for (int y = device.top; y < device.bottom; ++y) {
        std::uint32_t* row = buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(output.width);
        if (aligned) {
            const int sy = y - dy;
            if (sy < 0 || sy >= dialog.height) continue;
            const int left = std::max(device.left, dx), right = std::min(device.right, dx + dialog.width);
            if (left < right) {
                std::memcpy(row + left, dialog.pixels.data() + static_cast<std::size_t>(sy) * dialog.width + (left - dx),
                            static_cast<std::size_t>(right - left) * 4);
            }
            continue;
        }
        const std::uint32_t* line =
            dialog.pixels.data() + static_cast<std::size_t>(source(to, from, y, at.y, false)) * dialog.width;
        for (int x = device.left; x < device.right; ++x) row[x] = line[source(to, from, x, at.x, true)];
    }
    Written(output, device);
}

// A part of the screen that the saver is to paint again (a dialog gone or
// moved, new buffers, drawing lost): black at once, the dialogs over it,
// and an expose for the saver.
void HeldModuleBackend::Refresh(HeldOutput& output, platform::Rect screen) {
    const platform::Rect here = ScreenOf(output);
    const platform::Rect part = pixels::Intersect(screen, here);
    if (pixels::IsEmpty(part)) return;
    std::uint32_t* buffer = Back(output);
    if (buffer == nullptr) {
        pixels::AddRect(output.lost, part, kMostRects);
        return;
    }
    const pixels::Canvas canvas = OutputCanvas(output, buffer);
    Written(output, pixels::Fill(canvas, Shift(part, -here.left, -here.top), 0x000000,
                                 {0, 0, here.Width(), here.Height()}));
    for (platform::NativeWindow native : stack_) {
        const Window* dialog = Find(native);
        if (native != saver_ && dialog != nullptr && !dialog->pixels.empty()) CopyDialog(output, buffer, *dialog, part);
    }
    if (const Window* saver = Find(saver_); saver != nullptr && Shown(saver_)) {
        Expose(saver_, pixels::Intersect(Shift(part, -saver->bounds.left, -saver->bounds.top),
                                         {0, 0, saver->bounds.Width(), saver->bounds.Height()}));
    }
}

void HeldModuleBackend::Refresh(platform::Rect screen) {
    for (HeldOutput& output : outputs_) Refresh(output, screen);
}

// The dialogs' pictures at the primary output's scale and on its grid: one
// that no longer is, drawn again.
void HeldModuleBackend::Rescale() {
    const int scale = DialogScale();
    bool changed = false;
    for (auto& [native, window] : windows_) {
        if (native == saver_) continue;
        const bool onGrid = pixels::IsWholeScale(scale) ||
                            (window.grid.x == window.bounds.left && window.grid.y == window.bounds.top);
        if (window.scale120 == scale && onGrid) continue;
        changed = true;
        Resize(window);
        if (Shown(native)) Expose(native, {0, 0, window.bounds.Width(), window.bounds.Height()});
    }
    if (changed && guarded_) {
        const std::string characters = hardening::AllDialogCharacters();
        for (int points : {8, 10})
            for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
    }
}

// Each output's buffer drawn in, with what changed since the frame before,
// named to the holder; a buffer the compositor holds is never named.
void HeldModuleBackend::SendFrames() {
    for (HeldOutput& output : outputs_) {
        if (output.pool == nullptr || output.fresh.empty() || output.slots[output.back].busy) continue;
        Record part;
        part.output = output.id;
        part.value[0] = static_cast<std::uint32_t>(output.back);
        part.value[1] = output.serial;
        const auto device = [&part](platform::Rect r) {
            part.value[2] = static_cast<std::uint32_t>(r.left);
            part.value[3] = static_cast<std::uint32_t>(r.top);
            part.value[4] = static_cast<std::uint32_t>(r.right);
            part.value[5] = static_cast<std::uint32_t>(r.bottom);
        };
        // each part that changed, told before the frame; the frame itself
        // names them all together
        platform::Rect changed{};
        part.kind = static_cast<std::uint8_t>(ToHolder::Damage);
        for (const platform::Rect& r : output.fresh) {
            changed = pixels::Union(changed, r);
            device(r);
            if (!wayland_hold::Send(channel_, part)) HolderLost("the holder does not listen");
        }
        output.fresh.clear();
        part.kind = static_cast<std::uint8_t>(ToHolder::Frame);
        device(changed);
        output.slots[output.back].busy = true;
        if (!wayland_hold::Send(channel_, part)) HolderLost("the holder does not listen");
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
