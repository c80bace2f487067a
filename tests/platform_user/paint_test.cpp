// WM_PAINT and erasing, and where windows land on the native windows.
#include <algorithm>

#include "platform/core/user/user_internal.h"
#include "platform/headless/headless_backend.h"
#include "user_fixture.h"

namespace {

using Paint = UserTest;

// Lists the windows in the order they got WM_PAINT. A window painted twice appears twice, so
// comparing the whole list also catches repeated painting.
std::vector<HWND> PaintOrder(const std::vector<Seen>& seen) {
    std::vector<HWND> out;
    for (const Seen& s : seen)
        if (s.message == WM_PAINT) out.push_back(s.window);
    return out;
}

TEST_F(Paint, ParentsArePaintedBeforeTheirChildrenInCreationOrder) {
    HWND parent = Popup();
    HWND a = Child(parent, 1, 0, 0, 50, 50);
    HWND b = Child(parent, 2, 40, 0, 50, 50);
    // The last argument replaces the child's style with 0, so it is not visible and must get no
    // paint message.
    HWND hidden = Child(parent, 3, 0, 0, 50, 50, 0);
    Pump();
    EXPECT_EQ(PaintOrder(seen), (std::vector<HWND>{parent, a, b}));
    (void)hidden;

    seen.clear();
    // In the parent's coordinates a spans x 0 to 50 and b spans 40 to 90, so an area from 60 to 70
    // touches b alone.
    RECT overB{60, 10, 70, 20};
    InvalidateRect(parent, &overB, true);
    Pump();
    EXPECT_EQ(PaintOrder(seen), (std::vector<HWND>{parent, b})) << "only the child under the area";
}

// Otherwise the erased background would cover children that are not painted again.
TEST_F(Paint, PaintingReachesOnlyTheInvalidArea) {
    HWND w = Popup(0, 0, 100, 60);
    Pump();
    HDC dc = GetDC(w);
    RECT all{0, 0, 100, 60};
    // The window is made black so that whatever the next paint erases to white stands out.
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, dc);
    RECT area{60, 10, 70, 20};
    InvalidateRect(w, &area, true);
    Pump();
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = headless::WindowPixels(w, &width, &height);
    // Pixels are stored row by row, so (65, 15) in a window 100 wide is entry 1565. The mask
    // leaves the top byte out of the comparison.
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(65, 15), 0xFFFFFFu) << "erased with the class brush";
    EXPECT_EQ(at(5, 5), 0u) << "outside the invalid area";
    // This point is in the same rows as the area but beyond its right edge at 70.
    EXPECT_EQ(at(75, 15), 0u);

    dc = GetDC(w);
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, dc);
    pixels = headless::WindowPixels(w, &width, &height);
    EXPECT_EQ(at(65, 15), 0u) << "after EndPaint the whole client area is drawn on again";
}

TEST_F(Paint, BeginPaintErasesWithTheClassBrushWhenAsked) {
    HWND w = Popup(0, 0, 40, 30);
    // Starts as true, so that the false expected below must have come from BeginPaint.
    bool fErase = true;
    HDC eraseDC, paintDC;
    RECT painted{};
    answer = [&](HWND window, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // The context is only noted here. WM_ERASEBKGND still goes on to DefWindowProc, which
        // fills the background and so clears fErase.
        if (m == WM_ERASEBKGND) eraseDC = HDC::FromWord(wParam);
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        paintDC = BeginPaint(window, &ps);
        fErase = ps.fErase;
        painted = ps.rcPaint;
        EndPaint(window, &ps);
        return 0;
    };
    Pump();
    EXPECT_TRUE(eraseDC);
    EXPECT_EQ(eraseDC, paintDC) << "the erase message carries the paint context";
    EXPECT_FALSE(fErase) << "DefWindowProc erased it";
    EXPECT_EQ(painted.right, 40);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = headless::WindowPixels(w, &width, &height);
    ASSERT_EQ(width * height, 40 * 30);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0xFFFFFF; }));

    seen.clear();
    // The old handle is cleared, since it would otherwise look as if a second erase message had
    // come.
    eraseDC = HDC();
    InvalidateRect(w, nullptr, false);
    Pump();
    EXPECT_FALSE(eraseDC) << "no erase asked for";
    // Each BeginPaint was matched by an EndPaint, so no window context is still held.
    EXPECT_EQ(headless::Counts().windowDCs, 0);
}

TEST_F(Paint, AWindowThatIgnoresPaintIsNotAskedAgainAndAgain) {
    HWND w = Popup();
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The message is answered without BeginPaint, so the procedure never validates the area.
        // Pump must still come to an end after asking once.
        if (m == WM_PAINT) return 0;
        return std::nullopt;
    };
    Pump();
    EXPECT_EQ(PaintOrder(seen), std::vector<HWND>{w});
}

TEST_F(Paint, ExposureAndUpdateWindowPaintAgain) {
    HWND w = Popup();
    Pump();
    seen.clear();
    platform::CoreEventSink().OnExpose(platform::NativeOf(w), platform::Rect{0, 0, 10, 10});
    // UpdateWindow paints at once, without a Pump. The Pump further down finds nothing left to
    // paint, so the count stays at one.
    UpdateWindow(w);
    EXPECT_EQ(PaintOrder(seen), std::vector<HWND>{w});
    Pump();
    EXPECT_EQ(PaintOrder(seen).size(), 1u);
}

TEST_F(Paint, ChildSurfacesAreClippedToTheirParents) {
    HWND parent = Popup(100, 100, 200, 100);
    HWND child = Child(parent, 1, 150, 50, 100, 100);
    platform::WindowSurface surface;
    ASSERT_TRUE(platform::GetWindowSurface(child, &surface));
    // A child has no native window of its own: it draws on its parent's, offset by its position
    // there.
    EXPECT_EQ(surface.native, platform::NativeOf(parent));
    EXPECT_EQ(surface.clientOrigin.x, 150);
    // The child would reach to (250, 150) in its parent, so it is cut off at the parent's 200 x
    // 100.
    EXPECT_EQ(surface.clip.right, 200);
    EXPECT_EQ(surface.clip.bottom, 100);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 250);
    // The child's corner is at screen (250, 150), so this point is 10 pixels inside it. Once the
    // child is hidden, the same point belongs to the parent.
    EXPECT_EQ(WindowFromPoint(POINT{260, 160}), child);
    ShowWindow(child, SW_HIDE);
    ASSERT_TRUE(platform::GetWindowSurface(child, &surface));
    EXPECT_EQ(surface.clip.Width(), 0) << "a hidden window shows nothing";
    EXPECT_EQ(WindowFromPoint(POINT{260, 160}), parent);
}

// Roles of top-level windows and the frame of windows above the saver.
std::vector<std::pair<HWND, bool>> framesPainted;
// The list is shared by the whole file, so the test empties it before installing this painter and
// removes the painter at the end.
void RecordFrame(HWND window, bool active) { framesPainted.emplace_back(window, active); }

TEST_F(Paint, TopLevelWindowsTakeTheirRoleFromTheSaver) {
    headless::SetWindowManagerDecorates(true);
    framesPainted.clear();
    platform::SetFramePainter(RecordFrame);
    // The creation order matters: this window exists before the saver, and the prompt comes after
    // it with the saver as owner, which gives it the OverSaver role.
    HWND managed = CreateWindow(kClass, "Plain", WS_POPUP | WS_CAPTION, 10, 10, 100, 80, nullptr, nullptr,
                                instance, 0);
    HWND saver = CreateWindowEx(WS_EX_TOPMOST, kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, instance, 0);
    HWND above = CreateWindow(kClass, "Prompt", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150, saver,
                              nullptr, instance, 0);
    // Reads back what the backend was told when the native window was made.
    auto spec = [](HWND w) { return headless::TheBackend().Find(platform::NativeOf(w))->spec; };
    EXPECT_EQ(spec(managed).role, platform::WindowRole::Managed);
    EXPECT_EQ(spec(saver).role, platform::WindowRole::Saver);
    EXPECT_EQ(spec(saver).className, kClass);
    EXPECT_TRUE(spec(saver).hideCursor) << "its class has no cursor";
    EXPECT_EQ(spec(above).role, platform::WindowRole::OverSaver);
    EXPECT_EQ(spec(above).transientFor, platform::NativeOf(saver));
    EXPECT_EQ(spec(above).title, "Prompt");

    RECT client, outer;
    GetClientRect(managed, &client);
    EXPECT_EQ(client.right, 100) << "the window manager frames it outside";
    EXPECT_FALSE(platform::DrawsOwnFrame(managed));
    GetClientRect(above, &client);
    GetWindowRect(above, &outer);
    EXPECT_TRUE(platform::DrawsOwnFrame(above));
    // Here the frame is taken out of the window's own 200 x 150: a border on each side, and the
    // caption from the height as well.
    EXPECT_EQ(client.right, 200 - 2 * platform::kFrameWidth);
    EXPECT_EQ(client.bottom, 150 - 2 * platform::kFrameWidth - platform::kCaptionHeight);
    EXPECT_EQ(outer.left, 100);
    POINT origin{0, 0};
    ClientToScreen(above, &origin);
    EXPECT_EQ(origin.y, 100 + platform::kFrameWidth + platform::kCaptionHeight);

    Pump();
    ASSERT_FALSE(framesPainted.empty());
    EXPECT_EQ(framesPainted.back(), std::make_pair(above, true));
    platform::SetFramePainter(nullptr);
}

TEST_F(Paint, MetricsComeFromTheScreen) {
    // Starts the headless platform over with another screen size, so the metrics cannot be fixed
    // values.
    headless::Reset(ProgramModule(), 800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
    headless::SetScreenLayout({{1024, 768}, {0, 0, 1024, 768}, {{0, 0, 1024, 768}}});
    // Read without a Pump: the metrics follow the new layout at once.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(desktop.bottom, 768);
}

}  // namespace
