// Captioned managed windows where no window manager decorates them: the
// self-drawn frame goes around the client area, the caption bar shows the
// activation, the control-menu box closes and the caption bar moves the window.
#include <deque>
#include <memory>

#include "platform/core/user/user_internal.h"
#include "platform/headless/headless_backend.h"
#include "user_fixture.h"
#include "resources/resource_ids.h"

namespace {

constexpr std::uint32_t kActiveCaption = 0x000080;
constexpr std::uint32_t kInactiveCaption = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kButtonFace = 0xC0C0C0;
constexpr std::uint32_t kButtonShadow = 0x808080;
constexpr int kLeftButton = 0x01;  // its virtual key

class Frames : public UserTest {
protected:
    void TearDown() override {
        headless::SetIdleHandler(nullptr);
        UserTest::TearDown();
    }

    // Records dialogs in the order they open, so that at(0) is the outer dialog and at(1) the one
    // nested in it. OK and Cancel end the dialog with their own id, which becomes the result of
    // Run.
    static BOOL DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_INITDIALOG) {
            dialogs.push_back(window);
            return true;
        }
        if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
            EndDialog(window, static_cast<int>(wParam));
            return true;
        }
        return false;
    }

    // Runs a template modally; each step runs when the loop has nothing left
    // to do, and the loop ends by WM_QUIT after the last one.
    int Run(WORD templateId, HWND owner, std::vector<std::function<void()>> steps) {
        // Shared between copies of the handler, so that a step taken by one is gone for the others
        // too.
        auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
        headless::SetIdleHandler([queue] {
            if (queue->empty()) return false;
            // Copied because pop_front destroys the element, and removed before it runs so that a
            // handler call made during the step does not start it again.
            std::function<void()> step = queue->front();
            queue->pop_front();
            step();
            return true;
        });
        return DialogBox(instance, templateId, owner, DialogProc);
    }

    static RECT WindowRect(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    }
    static RECT ClientOnScreen(HWND window) {
        RECT r;
        GetClientRect(window, &r);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        // The client rectangle starts at 0, 0, so its right and bottom are a size to add to the
        // origin. The sums are int, and the casts are needed because braces allow no narrowing to
        // the rectangle's fields.
        return RECT{origin.x, origin.y, static_cast<std::int16_t>(origin.x + r.right),
                    static_cast<std::int16_t>(origin.y + r.bottom)};
    }
    // Coordinates count from the window's outer corner, frame included, and the pixels lie row by
    // row. The point has to be inside the window, since it becomes an index directly.
    static std::uint32_t PixelAt(HWND window, int x, int y) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = headless::WindowPixels(window, &width, &height);
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    // The window must still exist, for its record in the backend is looked up and read at once.
    static const platform::WindowSpec& SpecOf(HWND window) {
        return headless::TheBackend().Find(platform::NativeOf(window))->spec;
    }
    // A point of a window's own coordinates (window rectangle at 0, 0) on the screen.
    static POINT OnScreen(HWND window, int x, int y) {
        RECT outer = WindowRect(window);
        return POINT{static_cast<std::int16_t>(outer.left + x), static_cast<std::int16_t>(outer.top + y)};
    }

    static inline std::vector<HWND> dialogs;
};

TEST_F(Frames, OnlyCaptionedWindowsWithoutAWindowManagerDrawTheirFrame) {
    struct Case {
        const char* what;
        bool windowManager;
        DWORD style;
        bool ownFrame;
    };
    // WS_BORDER is one of the bits of WS_CAPTION, so the third case checks that this bit alone
    // does not pass for a caption.
    const Case cases[] = {
        {"caption, no window manager", false, WS_CAPTION, true},
        {"caption, a window manager", true, WS_CAPTION, false},
        {"border alone", false, WS_BORDER, false},
        {"no caption", false, 0, false},
    };
    for (const Case& c : cases) {
        headless::SetWindowManagerDecorates(c.windowManager);
        HWND window = Popup(10, 20, 200, 100, c.style);
        ASSERT_TRUE(window) << c.what;
        RECT client;
        GetClientRect(window, &client);
        // The frame takes its width on both sides, while the caption bar takes its height once, at
        // the top. Without an own frame the client area is the full 200 by 100.
        int insetX = c.ownFrame ? 2 * platform::kFrameWidth : 0;
        int insetY = c.ownFrame ? 2 * platform::kFrameWidth + platform::kCaptionHeight : 0;
        EXPECT_EQ(platform::DrawsOwnFrame(window), c.ownFrame) << c.what;
        EXPECT_EQ(SpecOf(window).ownFrame, c.ownFrame) << c.what;
        EXPECT_EQ(client.right, 200 - insetX) << c.what;
        EXPECT_EQ(client.bottom, 100 - insetY) << c.what;
        DestroyWindow(window);
    }
}

// The template gives the client area; the frame goes around it, so the
// controls are where they would be under a window manager.
TEST_F(Frames, TheDialogKeepsItsClientAreaAndTheFrameGoesAround) {
    auto clientAndOuter = [&](bool windowManager) {
        headless::SetWindowManagerDecorates(windowManager);
        // Each run opens a new dialog, and clearing the list makes at(0) mean that one.
        dialogs.clear();
        RECT client{}, outer{};
        Run(IDD_CONFIGURE, nullptr, {[&] {
                // Measured inside the step, since the dialog is gone when Run returns.
                client = ClientOnScreen(dialogs.at(0));
                outer = WindowRect(dialogs.at(0));
                EndDialog(dialogs.at(0), IDOK);
            }});
        return std::make_pair(client, outer);
    };
    auto [managedClient, managedOuter] = clientAndOuter(true);
    auto [framedClient, framedOuter] = clientAndOuter(false);

    EXPECT_EQ(managedOuter.left, managedClient.left) << "the window manager frames it outside";
    EXPECT_EQ(managedOuter.top, managedClient.top);
    EXPECT_EQ(framedClient.left, managedClient.left);
    EXPECT_EQ(framedClient.top, managedClient.top);
    EXPECT_EQ(framedClient.right, managedClient.right);
    EXPECT_EQ(framedClient.bottom, managedClient.bottom);
    // Left, right and bottom lie outside the client area by the frame width alone; the top has the
    // caption bar's height as well.
    EXPECT_EQ(framedOuter.left, framedClient.left - platform::kFrameWidth);
    EXPECT_EQ(framedOuter.top, framedClient.top - platform::kFrameWidth - platform::kCaptionHeight);
    EXPECT_EQ(framedOuter.right, framedClient.right + platform::kFrameWidth);
    EXPECT_EQ(framedOuter.bottom, framedClient.bottom + platform::kFrameWidth);
}

TEST_F(Frames, TheOwnerOfANestedDialogShowsAnInactiveCaption) {
    dialogs.clear();
    Run(IDD_CONFIGURE, nullptr,
        {[&] {
             EXPECT_EQ(PixelAt(dialogs.at(0), 40, 8), kActiveCaption);
             Run(IDD_CHANGE_PASSWORD, dialogs.at(0),
                 {[&] {
                      HWND owner = dialogs.at(0), nested = dialogs.at(1);
                      EXPECT_EQ(SpecOf(nested).transientFor, platform::NativeOf(owner));
                      EXPECT_EQ(PixelAt(nested, 40, 8), kActiveCaption);
                      EXPECT_NE(PixelAt(owner, 40, 8), kActiveCaption) << "the owner waits, inactive";
                      RECT nestedOuter = WindowRect(nested), ownerClient = ClientOnScreen(owner);
                      EXPECT_GT(nestedOuter.top, ownerClient.top) << "below the owner's caption bar";
                      EndDialog(nested, IDCANCEL);
                  }});
         },
         [&] {
             EXPECT_EQ(PixelAt(dialogs.at(0), 40, 8), kActiveCaption) << "active again";
             EndDialog(dialogs.at(0), IDOK);
         }});
}

// The frame of a dialog, active and inactive: black, a band in the caption's
// colour, black; the caption bar over a black line, its text white on dark
// blue or black on white; the grey control-menu box with its bar at the
// left end and nothing but the caption at the right end.
TEST_F(Frames, TheFrameAndCaptionBarOfADialog) {
    struct Probe {
        int x, y;  // from the left (or, with x < 0, the right) and top of the window
        bool captionColour;
        std::uint32_t colour;
        const char* what;
    };
    const Probe probes[] = {
        {0, 40, false, kBlack, "the outer line"},
        {1, 40, true, 0, "the band"},
        {2, 40, true, 0, "the band"},
        {3, 40, false, kBlack, "the inner line"},
        {40, 8, true, 0, "the caption bar"},
        {40, 4 + 17, false, kBlack, "the line under the caption bar"},
        {-5 - 8, 12, true, 0, "the caption bar's right end: no close box"},
        {5, 5, false, kButtonFace, "the control-menu box"},
        {20, 12, false, kBlack, "the line at the control-menu box's right"},
        {5, 10, false, kBlack, "the outline of its bar"},
        {10, 12, false, kWhite, "its bar"},
        {18, 12, false, kButtonShadow, "its bar's shadow at the right"},
        {10, 14, false, kButtonShadow, "its bar's shadow below"},
    };
    auto check = [&](HWND window, bool active) {
        RECT outer = WindowRect(window);
        int width = outer.right - outer.left;
        std::uint32_t caption = active ? kActiveCaption : kInactiveCaption;
        for (const Probe& p : probes) {
            int x = p.x < 0 ? width + p.x : p.x;
            EXPECT_EQ(PixelAt(window, x, p.y), p.captionColour ? caption : p.colour)
                << p.what << " at " << x << ", " << p.y << (active ? " (active)" : " (inactive)");
        }
        int text = 0;
        std::uint32_t ink = active ? kWhite : kBlack;
        for (int y = 5; y < 4 + 16; ++y)
            for (int x = 22; x < width - 5; ++x) text += PixelAt(window, x, y) == ink;
        EXPECT_GT(text, 20) << "the caption's text" << (active ? " (active)" : " (inactive)");
    };
    dialogs.clear();
    Run(IDD_CONFIGURE, nullptr,
        {[&] {
            Run(IDD_CHANGE_PASSWORD, dialogs.at(0),
                {[&] {
                    check(dialogs.at(1), true);
                    check(dialogs.at(0), false);
                    EndDialog(dialogs.at(1), IDCANCEL);
                }});
            EndDialog(dialogs.at(0), IDOK);
        }});
}

TEST_F(Frames, TheControlMenuBoxClosesTheDialog) {
    dialogs.clear();
    int result = Run(IDD_CONFIGURE, nullptr, {[&] {
                         platform::Rect box = platform::CaptionMenuBoxOf(dialogs.at(0));
                         ASSERT_GT(box.Width(), 0);
                         POINT p = OnScreen(dialogs.at(0), (box.left + box.right) / 2,
                                            (box.top + box.bottom) / 2);
                         headless::QueueClick(p.x, p.y);
                     }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(Frames, DraggingTheCaptionBarMovesTheWindow) {
    HWND window = Popup(100, 100, 200, 120, WS_CAPTION | WS_VISIBLE);
    // Created last and therefore active, so that the press on the first window has an activation
    // to cause.
    HWND other = Popup(400, 300, 100, 100, WS_CAPTION | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), other);
    Pump();
    seen.clear();
    POINT grab = OnScreen(window, 30, platform::kFrameWidth + 5);
    // One at a time: events of a drag become no messages, so Pump would stop
    // after the first.
    headless::QueueButton(1, true, grab.x, grab.y);
    Pump();
    // Both motions are measured from the point first grabbed and do not add up: the last offset of
    // 40, 25 takes the window from 100, 100 to 140, 125, where a sum would give 150, 130.
    headless::QueueMotion(grab.x + 10, grab.y + 5);
    Pump();
    headless::QueueMotion(grab.x + 40, grab.y + 25);
    Pump();
    headless::QueueButton(1, false, grab.x + 40, grab.y + 25);
    Pump();
    RECT outer = WindowRect(window);
    EXPECT_EQ(outer.left, 140);
    EXPECT_EQ(outer.top, 125);
    EXPECT_EQ(outer.right - outer.left, 200) << "moved, not resized";
    EXPECT_EQ(GetActiveWindow(), window) << "the press activates it";
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE})
        EXPECT_TRUE(Of(message).empty()) << "no window sees the drag: " << message;
    // GetKeyState is negative while a key is down, so 0 or more means released.
    EXPECT_GE(GetKeyState(kLeftButton), 0) << "the button is up again";

    // Afterwards the mouse reaches the window as before.
    headless::QueueMotion(outer.left + 50, outer.top + 60);
    Pump();
    // One message, to the window itself, shows that the drag has let go of the mouse.
    ASSERT_EQ(Of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(Of(WM_MOUSEMOVE)[0].window, window);
}

// A host that alone places windows is handed the drag, a move by the
// caption bar or a resize by the border's sides there; the core moves and
// sizes nothing itself, the press still activates the window, and the
// button reads as up, for its release goes to the host.
TEST_F(Frames, AHostThatPlacesWindowsIsHandedTheDrag) {
    headless::SetHostPlacesWindows(true);
    HWND window = Popup(100, 100, 200, 120, WS_CAPTION | WS_VISIBLE);
    HWND sizable = Popup(350, 100, 200, 120, WS_CAPTION | WS_THICKFRAME | WS_VISIBLE);
    HWND other = Popup(400, 300, 100, 100, WS_CAPTION | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), other);
    Pump();
    struct Case {
        HWND window;
        POINT press;
        int edges;
    };
    // Edges of 0 stand for a move. In a window of 200 by 120, x = 1 is on the left border, and
    // 199, 119 is the last pixel of the bottom right corner, where two edges are combined.
    const Case cases[] = {
        {window, OnScreen(window, 30, platform::kFrameWidth + 5), 0},
        {sizable, OnScreen(sizable, 1, 60), platform::kLeftEdge},
        {sizable, OnScreen(sizable, 199, 119), platform::kRightEdge | platform::kBottomEdge},
    };
    for (const Case& c : cases) {
        const RECT before = WindowRect(c.window);
        // The list of handed drags grows from case to case, so each one counts from what was there
        // before.
        const std::size_t handed = headless::HandedDrags().size();
        headless::QueueButton(1, true, c.press.x, c.press.y);
        Pump();
        // No release has been queued, so the button must read as up from the handover alone.
        EXPECT_GE(GetKeyState(kLeftButton), 0) << "the button still reads as down (edges " << c.edges << ")";
        // This motion would move or resize the window if the core still followed the pointer.
        headless::QueueMotion(c.press.x + 40, c.press.y + 25);
        Pump();
        ASSERT_EQ(headless::HandedDrags().size(), handed + 1) << "edges " << c.edges;
        EXPECT_EQ(headless::HandedDrags().back().window, platform::NativeOf(c.window));
        EXPECT_EQ(headless::HandedDrags().back().edges, c.edges);
        const RECT after = WindowRect(c.window);
        EXPECT_TRUE(after.left == before.left && after.top == before.top && after.right == before.right &&
                    after.bottom == before.bottom)
            << "the core moved the window too (edges " << c.edges << ")";
        EXPECT_EQ(GetActiveWindow(), c.window) << "the press activates it";
    }
}

TEST_F(Frames, NoDragFromTheControlMenuBoxTheClientAreaOrADisabledWindow) {
    HWND window = Popup(100, 100, 200, 120, WS_CAPTION | WS_VISIBLE);
    platform::Rect box = platform::CaptionMenuBoxOf(window);
    struct Case {
        const char* what;
        POINT press;
        bool disabled;
    };
    const Case cases[] = {
        {"control-menu box", OnScreen(window, box.left + 2, box.top + 2), false},
        {"client area", OnScreen(window, 50, 60), false},
        {"disabled window", OnScreen(window, 30, platform::kFrameWidth + 5), true},
    };
    for (const Case& c : cases) {
        EnableWindow(window, !c.disabled);
        headless::QueueButton(1, true, c.press.x, c.press.y);
        Pump();
        headless::QueueMotion(c.press.x + 30, c.press.y + 30);
        Pump();
        headless::QueueButton(1, false, c.press.x + 30, c.press.y + 30);
        Pump();
        EXPECT_EQ(WindowRect(window).left, 100) << c.what;
        EXPECT_EQ(WindowRect(window).top, 100) << c.what;
    }
}

}  // namespace
