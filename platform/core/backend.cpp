#include "platform/core/backend.h"

#include <algorithm>

namespace platform {
namespace {

// Stands in until a backend is set: no screen, no windows, no events, so that
// a call made too early fails instead of crashing.
class NoBackend final : public Backend {
public:
    std::uint32_t Now() override { return 0; }
    ScreenLayout Screen() override { return ScreenLayout{}; }
    NativeWindow CreateWindow(const WindowSpec&) override { return 0; }
    void DestroyWindow(NativeWindow) override {}
    void ShowWindow(NativeWindow, bool) override {}
    void MoveWindow(NativeWindow, Rect) override {}
    void SetTitle(NativeWindow, const std::string&) override {}
    void Activate(NativeWindow) override {}
    bool InputGrabbed(NativeWindow) override { return false; }
    Point CursorPos() override { return Point{}; }
    void SetCursorPos(Point) override {}
    void FillRect(NativeWindow, Rect, Color, Rect) override {}
    void CopyMono(NativeWindow, const MonoImage&, int, int, Rect, Color, Color, Rect) override {}
    void ForgetImage(std::uint32_t) override {}
    void DrawPixels(NativeWindow, const std::uint32_t*, int, int, Point, Rect) override {}
    FontMetrics MeasureFont(const FontSpec&) override { return FontMetrics{13, 10, 6, 6}; }
    // Agrees with the 6-pixel character width above, counted per UTF-8 byte: "abc" is 18 wide.
    int TextWidth(const FontSpec&, std::string_view utf8) override { return 6 * static_cast<int>(utf8.size()); }
    void DrawText(NativeWindow, const FontSpec&, Point, std::string_view, Color, Rect) override {}
    void Beep() override {}
    // False tells the caller that the display is gone, so it need not wait for events that cannot
    // come.
    bool Wait(EventSink&, std::optional<std::uint32_t>) override { return false; }
};

NoBackend noBackend;
}  // namespace

Backend* currentBackend = &noBackend;

void SetBackend(Backend* backend) { currentBackend = backend != nullptr ? backend : &noBackend; }

namespace {
std::vector<int> watched;
}  // namespace

// A descriptor is listed once however often it is added, so a single UnwatchDescriptor ends the
// watch.
void WatchDescriptor(int fd) {
    if (std::find(watched.begin(), watched.end(), fd) == watched.end()) watched.push_back(fd);
}

void UnwatchDescriptor(int fd) { std::erase(watched, fd); }

// This is the live list: watching or unwatching during a loop over it invalidates the iterators.
const std::vector<int>& WatchedDescriptors() { return watched; }

}  // namespace platform
