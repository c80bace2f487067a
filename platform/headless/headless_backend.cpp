// The headless backend: native windows are pixel buffers, the clock moves
// only when a test moves it, and input comes from a queue that the test
// fills. Each Wait hands over one queued event, as a person would make them
// one after another.
#include "platform/headless/headless_backend.h"

#include <poll.h>

#include <algorithm>

#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"
#include "platform/pixels/pixel_canvas.h"
#include "platform/user.h"

namespace headless {
namespace {

using platform::Rect;

// Shared by MeasureFont, TextWidth and DrawText, so that measured and drawn text agree; a change
// here moves all three together.
constexpr int kCharWidth = 6;

// Counts the bytes that do not continue a character, that is, those not of the form 10xxxxxx. For
// C3 A9 the first byte counts and the second does not, giving 1. The input is not checked for
// being well formed.
int CodePoints(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

HeadlessBackend& TheBackend() {
    // Built on first use and kept until the program ends, so state passes from one test to the
    // next unless Reset clears it.
    static HeadlessBackend backend;
    return backend;
}

void HeadlessBackend::Reset(int screenWidth, int screenHeight) {
    clock_ = 0;
    const platform::Rect whole{0, 0, std::max(1, screenWidth), std::max(1, screenHeight)};
    screen_ = platform::ScreenLayout{{whole.right, whole.bottom}, whole, {whole}};
    cursor_ = platform::Point{whole.right / 2, whole.bottom / 2};
    windows_.clear();
    activated_ = 0;
    pending_.clear();
    idle_ = nullptr;
    copies_.clear();
    windowManager_ = false;
    foreignActive_ = 0;
    inputHeld_ = true;
    placesWindows_ = false;
    drags_.clear();
    beeps_ = 0;
    capsLock_ = false;
    descriptorWaitMs_ = kDefaultDescriptorWaitMs;
}

bool HeadlessBackend::BeginWindowDrag(platform::NativeWindow window, int edges) {
    // While the host does not place windows the drag is refused and nothing is recorded.
    if (!placesWindows_) return false;
    drags_.push_back(HandedDrag{window, edges});
    return true;
}

// Never one of the program's own windows, whatever a test named.
platform::NativeWindow HeadlessBackend::ForeignActiveWindow() {
    // Checked on each call rather than when the id is set, so a window created later under that id
    // is covered as well.
    return windows_.contains(foreignActive_) ? 0 : foreignActive_;
}

// The cursor goes anywhere on the desktop, every monitor.
platform::Point HeadlessBackend::OnScreen(platform::Point p) const {
    // Right and bottom lie just outside the desktop, hence the - 1: on a desktop 640 wide, x = 700
    // becomes 639.
    const platform::Rect& desktop = screen_.desktop;
    return platform::Point{std::clamp(p.x, desktop.left, desktop.right - 1),
                           std::clamp(p.y, desktop.top, desktop.bottom - 1)};
}

// Told to the core as the server tells a change: an event. A cursor that
// the new screen no longer holds is pulled inside it, and that movement
// follows the change, as an X server makes it.
void HeadlessBackend::SetScreen(const platform::ScreenLayout& layout) {
    // Screen() answers with the new layout from here on, before the core has been handed the
    // event. Going from 640x480 to 320x200, a cursor at (600, 400) is pulled to (319, 199).
    screen_ = layout;
    const platform::Point pulled = OnScreen(cursor_);
    if (pulled.x != cursor_.x || pulled.y != cursor_.y) {
        cursor_ = pulled;
        PendingInput motion;
        motion.kind = PendingInput::Motion;
        motion.screen = pulled;
        // Pushed to the front before the change is, so it ends up second. Both go ahead of input
        // that was already queued.
        pending_.push_front(motion);
    }
    PendingInput change;
    change.kind = PendingInput::ScreenChange;
    pending_.push_front(change);
}

// The writable twin of Find, null for an unknown id. The map keeps its elements in place, so the
// pointer holds until that window is erased, even if others are created.
NativeRecord* HeadlessBackend::FindRecord(platform::NativeWindow window) {
    auto it = windows_.find(window);
    return it != windows_.end() ? &it->second : nullptr;
}

const NativeRecord* HeadlessBackend::Find(platform::NativeWindow window) const {
    auto it = windows_.find(window);
    return it != windows_.end() ? &it->second : nullptr;
}

platform::NativeWindow HeadlessBackend::CreateWindow(const platform::WindowSpec& spec) {
    // An injected failure returns before an id is used up or a record made. 0 can mean failure
    // because ids start at 1.
    if (platform::ShouldFail(platform::Fault::CreateNativeWindow)) return 0;
    platform::NativeWindow id = nextNative_++;
    NativeRecord& record = windows_[id];
    record.spec = spec;
    // Reversed bounds give size 0; a negative number cast to size_t below would ask for an
    // enormous buffer.
    record.width = std::max(0, spec.bounds.Width());
    record.height = std::max(0, spec.bounds.Height());
    record.pixels.assign(static_cast<std::size_t>(record.width) * static_cast<std::size_t>(record.height), 0);
    return id;
}

void HeadlessBackend::DestroyWindow(platform::NativeWindow window) {
    windows_.erase(window);
    // Otherwise later keys would still be delivered to the id of a window that is gone.
    if (activated_ == window) activated_ = 0;
}

void HeadlessBackend::ShowWindow(platform::NativeWindow window, bool visible) {
    if (NativeRecord* record = FindRecord(window)) record->visible = visible;
}

// Resizes the buffer when the size changes, keeping the overlapping top left part and filling the
// rest with 0; a pure move leaves the pixels alone. It tells the core nothing: Deliver does that
// for a queued resize.
void HeadlessBackend::MoveWindow(platform::NativeWindow window, Rect bounds) {
    NativeRecord* record = FindRecord(window);
    if (record == nullptr) return;
    int width = std::max(0, bounds.Width());
    int height = std::max(0, bounds.Height());
    if (width != record->width || height != record->height) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        // The two buffers have different row lengths, so each pixel is indexed twice. From 4x3 to
        // 2x5, pixel (1, 2) moves from index 2 * 4 + 1 = 9 to index 2 * 2 + 1 = 5.
        for (int y = 0; y < std::min(height, record->height); ++y)
            for (int x = 0; x < std::min(width, record->width); ++x)
                pixels[static_cast<std::size_t>(y * width + x)] =
                    record->pixels[static_cast<std::size_t>(y * record->width + x)];
        record->pixels = std::move(pixels);
        record->width = width;
        record->height = height;
    }
    // Kept even when only the position changed: a later queued resize takes the left and top edges
    // from here.
    record->spec.bounds = bounds;
}

void HeadlessBackend::SetTitle(platform::NativeWindow window, const std::string& title) {
    if (NativeRecord* record = FindRecord(window)) record->spec.title = title;
}

pixels::Canvas HeadlessBackend::CanvasOf(NativeRecord& record) {
    return pixels::Canvas{record.pixels.data(), record.width, record.height, record.width, pixels::kScaleUnit, {}};
}

void HeadlessBackend::FillRect(platform::NativeWindow window, Rect area, platform::Color color, Rect clip) {
    if (NativeRecord* record = FindRecord(window)) pixels::Fill(CanvasOf(*record), area, color, clip);
}

// The one drawing call that leaves an entry in Copies. It is recorded before the window is looked
// up, with the whole destination, so it shows what was asked for even if the clip hides it or the
// native window is gone.
void HeadlessBackend::CopyMono(platform::NativeWindow window, const platform::MonoImage& image, int sourceX,
                               int sourceY, Rect dest, platform::Color one, platform::Color zero, Rect clip) {
    Copy copy;
    copy.window = platform::WindowFromNative(window);
    copy.x = dest.left;
    copy.y = dest.top;
    copy.width = dest.Width();
    copy.height = dest.Height();
    // Only the low 16 bits of the image id fit into the handle's word.
    copy.source = HBITMAP::FromWord(static_cast<WORD>(image.id));
    copy.sourceX = sourceX;
    copy.sourceY = sourceY;
    copies_.push_back(copy);

    if (NativeRecord* record = FindRecord(window))
        pixels::CopyMono(CanvasOf(*record), image, sourceX, sourceY, dest, one, zero, clip);
}

void HeadlessBackend::DrawPixels(platform::NativeWindow window, const std::uint32_t* colours, int width,
                                 int height, platform::Point dest, Rect clip) {
    if (NativeRecord* record = FindRecord(window))
        pixels::DrawPixels(CanvasOf(*record), colours, width, height, dest, clip);
}

// The font is ignored: each one gets the same metrics, so layout in tests does not depend on the
// fonts of the host.
platform::FontMetrics HeadlessBackend::MeasureFont(const platform::FontSpec&) {
    return platform::FontMetrics{13, 10, kCharWidth, kCharWidth};
}

int HeadlessBackend::TextWidth(const platform::FontSpec&, std::string_view utf8) {
    return kCharWidth * CodePoints(utf8);
}

// Each visible character is a solid block in its cell: enough to see where
// text went and in which colour.
void HeadlessBackend::DrawText(platform::NativeWindow window, const platform::FontSpec&, platform::Point origin,
                               std::string_view utf8, platform::Color color, Rect clip) {
    NativeRecord* record = FindRecord(window);
    if (record == nullptr) return;
    int x = origin.x;
    for (unsigned char c : utf8) {
        // A continuation byte neither draws nor advances, as in CodePoints, so the text ends where
        // TextWidth says.
        if ((c & 0xC0) == 0x80) continue;
        // Only the space stays blank. With the origin at (10, 20) the first block is Rect{11, 22,
        // 15, 31} and the second begins at x = 17, so neighbouring characters stay apart.
        if (c != ' ')
            pixels::Fill(CanvasOf(*record), Rect{x + 1, origin.y + 2, x + kCharWidth - 1, origin.y + 11}, color, clip);
        x += kCharWidth;
    }
}

// Turns one queued entry into one call on the sink. Windows and positions are resolved here, not
// at queueing time, so they follow whatever earlier events have changed.
void HeadlessBackend::Deliver(platform::EventSink& sink, const PendingInput& input) {
    switch (input.kind) {
        case PendingInput::Key:
            // Goes to the window activated at this moment, or to 0 when there is none.
            sink.OnKey(activated_, input.key);
            break;
        case PendingInput::Motion:
            cursor_ = OnScreen(input.screen);
            // The 0 names no native window: the position is in screen coordinates.
            sink.OnMotion(0, cursor_);
            break;
        case PendingInput::Button:
            cursor_ = OnScreen(input.screen);
            sink.OnButton(0, input.button, input.down, cursor_);
            break;
        case PendingInput::Focus:
            // The window may be a child, since its top-level window is looked up. activated_ is
            // not touched here, so the event alone does not redirect the keys.
            sink.OnFocus(platform::NativeOf(platform::TopLevelOf(input.window)), input.down);
            break;
        case PendingInput::ScreenChange:
            sink.OnScreenChange();
            break;
        case PendingInput::Resize: {
            // As a window manager does it: the native window first, then the news.
            const platform::NativeWindow native = platform::NativeOf(input.window);
            const NativeRecord* record = Find(native);
            // The window may have gone between queueing and delivery; the event is then dropped.
            if (record == nullptr) break;
            Rect bounds = record->spec.bounds;
            // The top left corner stays: a window at (100, 50) resized to 300x200 gets the bounds
            // 100, 50, 400, 250.
            MoveWindow(native, Rect{bounds.left, bounds.top, bounds.left + input.size.width,
                                    bounds.top + input.size.height});
            sink.OnResize(native, input.size);
            break;
        }
    }
}

// Tries in turn a queued event, the watched descriptors, the deadline, the idle handler and at
// last WM_QUIT. Queued input therefore comes before a timer that is already due.
bool HeadlessBackend::Wait(platform::EventSink& sink, std::optional<std::uint32_t> deadline) {
    if (!pending_.empty()) {
        // Copied and taken off the queue before delivery, because the sink may run code that
        // queues more or enters Wait again.
        PendingInput input = pending_.front();
        pending_.pop_front();
        Deliver(sink, input);
        return true;
    }
    // The signed difference stays right when the clock wraps: with clock 0xFFFFFFFB and deadline 5
    // it is 10, so not yet due. Without a deadline nothing is ever due.
    const bool due = deadline && static_cast<std::int32_t>(*deadline - clock_) <= 0;
    // Another process answers in real time: the virtual clock waits for it,
    // so that its answer is not overtaken by timers the test runs ahead.
    if (!platform::WatchedDescriptors().empty() && PollDescriptors(sink, due ? 0 : descriptorWaitMs_)) return true;
    // Returns before the idle handler gets a turn, so a handler that advances the clock cannot run
    // past a timer already due.
    if (due) return true;
    if (idle_) {
        // Running idle_ itself would let a SetIdle made inside the handler destroy the function
        // while it executes.
        std::function<bool()> handler = idle_;  // it may replace itself
        if (handler()) return true;
    }
    // Nothing will ever happen: end the innermost loop rather than hang.
    PostQuitMessage(0);
    return true;
}

bool HeadlessBackend::PollDescriptors(platform::EventSink& sink, int ms) {
    // A list of its own, so the loop below does not depend on the watched set, which a callback
    // may change.
    std::vector<pollfd> fds;
    for (int fd : platform::WatchedDescriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
    // A timeout (0) and an error (-1, an interrupting signal among them) both count as nothing
    // ready, and Wait goes on to its next step.
    if (poll(fds.data(), fds.size(), ms) <= 0) return false;
    // Any result bit counts, not just POLLIN: poll also reports a hang-up or an error unasked, and
    // the reader has to hear of a closed end.
    for (const pollfd& fd : fds)
        if (fd.revents != 0) sink.OnDescriptorReady(fd.fd);
    return true;
}

int Beeps() { return TheBackend().Beeps(); }
void SetCapsLock(bool on) { TheBackend().SetCapsLock(on); }
void SetDescriptorWait(int ms) { TheBackend().SetDescriptorWait(ms); }

void SetWindowManagerDecorates(bool decorates) { TheBackend().SetWindowManager(decorates); }
void SetHostPlacesWindows(bool places) { TheBackend().SetPlacesWindows(places); }
const std::vector<HandedDrag>& HandedDrags() { return TheBackend().Drags(); }

void SetForeignActiveWindow(platform::NativeWindow native) { TheBackend().SetForeignActive(native); }

void SetScreenLayout(const platform::ScreenLayout& layout) {
    // First the backend, so that Screen() already gives the new layout when the core is told to
    // forget the old one.
    TheBackend().SetScreen(layout);
    platform::ForgetScreen();
}

void SetInputHeld(bool held) { TheBackend().SetInputHeld(held); }

}  // namespace headless
