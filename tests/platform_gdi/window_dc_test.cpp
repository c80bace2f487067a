// Window contexts: copies, fills and text reach the backend.
#include "gdi_fixture.h"
#include "platform/user.h"

namespace {

// Draws into a real 100 by 60 popup window and checks what arrived on the headless backend. The
// fixture makes the window; a test then takes a context with GetDC, draws through it, and hands it
// back with ReleaseDC, naming the same window. Results are read back in two ways: Pixel looks at
// the window's surface, and headless::Copies lists the blits with the arguments they were made
// with. Text checks derive their probe points from the font's own metrics instead of fixed sizes.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

class WindowDcTest : public GdiTest {
protected:
    // The class has to be registered before a window can be created from it. The list of copies is
    // cleared last, so that a test counts only the blits it makes itself.
    void SetUp() override {
        GdiTest::SetUp();
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = "GdiTestWindow";
        ASSERT_TRUE(RegisterClass(&windowClass));
        window = CreateWindowEx(0, "GdiTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr,
                                nullptr, instance, 0);
        ASSERT_TRUE(window);
        headless::ClearCopies();
    }

    // Fetches the surface anew on each call, so drawing done since the last look is seen. Pixels
    // lie row by row and the top byte is masked off. A point outside the window gives 0xDEADBEEF,
    // which has bits above the low 24 and so can equal no masked colour.
    std::uint32_t Pixel(int x, int y) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = headless::WindowPixels(window, &width, &height);
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xDEADBEEF;
        return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF;
    }

    HWND window;
};

TEST_F(WindowDcTest, GetDCGivesAContextThatReleaseDCTakesBack) {
    HDC dc = GetDC(window);
    ASSERT_TRUE(dc);
    EXPECT_EQ(headless::Counts().windowDCs, 1);
    EXPECT_FALSE(DeleteDC(dc)) << "window contexts go back with ReleaseDC";
    // A release that names the wrong window is refused and leaves the context in use, which is why
    // the next call can still succeed.
    EXPECT_EQ(ReleaseDC(HWND::FromWord(0x7777), dc), 0);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(headless::Counts().windowDCs, 0);
    EXPECT_FALSE(GetDC(HWND::FromWord(0x7777)));
}

// The common contexts: a released one is parked, found by nothing, until the
// next GetDC hands the same handle out again as a fresh context.
TEST_F(WindowDcTest, AReleasedContextComesBackFreshWithItsHandle) {
    HDC first = GetDC(window);
    ASSERT_TRUE(first);
    // Both settings differ from the defaults, so anything carried over to the next user of the
    // handle would show.
    SetTextColor(first, RGB(1, 2, 3));
    SetBkMode(first, TRANSPARENT);
    ASSERT_EQ(ReleaseDC(window, first), 1);
    EXPECT_EQ(SetBkMode(first, OPAQUE), 0) << "a parked handle is no context";
    EXPECT_EQ(ReleaseDC(window, first), 0);
    EXPECT_EQ(headless::Counts().windowDCs, 0);

    HDC again = GetDC(window);
    EXPECT_EQ(again, first);
    // The setters return the previous value, so these two lines read the state the context came
    // with: black text and OPAQUE, not the colour and mode set before the release.
    EXPECT_EQ(SetTextColor(again, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(again, OPAQUE), OPAQUE);
    // The first handle is in use again, so a second context needs a different one.
    HDC second = GetDC(window);
    EXPECT_NE(second, again);
    EXPECT_EQ(headless::Counts().windowDCs, 2);
    ReleaseDC(window, second);
    ReleaseDC(window, again);
}

TEST_F(WindowDcTest, AMonochromeCopyShowsOneBitsWhiteAndZeroBitsBlack) {
    HBITMAP sprite = MonoFromRows({
        "10",
        "01",
    });
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, sprite);
    HDC dc = GetDC(window);
    RECT all{0, 0, 100, 60};
    // Grey differs from both colours of the copy, so an untouched pixel can be told from a copied
    // black or white one.
    FillRect(dc, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));

    EXPECT_TRUE(BitBlt(dc, 10, 20, 2, 2, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(Pixel(10, 20), kWhite);
    EXPECT_EQ(Pixel(11, 20), kBlack);
    EXPECT_EQ(Pixel(10, 21), kBlack);
    EXPECT_EQ(Pixel(11, 21), kWhite);
    EXPECT_EQ(Pixel(12, 20), 0x808080u) << "nothing beyond the copy";

    // The fill before the blit adds no entry here; only the BitBlt does.
    ASSERT_EQ(headless::Copies().size(), 1u);
    const headless::Copy& copy = headless::Copies()[0];
    EXPECT_EQ(copy.window, window);
    EXPECT_EQ(copy.x, 10);
    EXPECT_EQ(copy.y, 20);
    EXPECT_EQ(copy.width, 2);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.source, sprite);
    ReleaseDC(window, dc);
}

TEST_F(WindowDcTest, CopiesOutsideTheWindowAreMadeAndDropped) {
    HBITMAP tile = CreateBitmap(48, 48, 1, 1, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, tile);
    HDC dc = GetDC(window);
    // This copy covers -100 to -53 on both axes and misses the window entirely, yet the call
    // succeeds.
    EXPECT_TRUE(BitBlt(dc, -100, -100, 48, 48, memory, 0, 0, SRCCOPY));
    // Only the tile's first 10 columns and rows fall inside the window; (99, 59) is the last pixel
    // of that overlap.
    EXPECT_TRUE(BitBlt(dc, 90, 50, 48, 48, memory, 0, 0, SRCCOPY));
    ASSERT_EQ(headless::Copies().size(), 2u);
    // The record keeps the position and size as asked for, before any clipping.
    EXPECT_EQ(headless::Copies()[0].x, -100);
    EXPECT_EQ(headless::Copies()[0].width, 48);
    EXPECT_EQ(Pixel(99, 59), kBlack);
    ReleaseDC(window, dc);
}

// A context keeps where its window drew only until a window changes: one
// held across a move, a resize, a hide or the window's end draws where USER
// says the window is now, and nowhere when it is gone.
TEST_F(WindowDcTest, AHeldContextFollowsItsWindowThroughEveryChange) {
    struct Case {
        const char* change;
        void (*apply)(HWND child);
        int x, y;        // where the fill's top-left pixel lands on the window, -1 for nowhere
        int shownWidth;  // of the 6-pixel-wide fill
    };
    const Case cases[] = {
        {"none", [](HWND) {}, 10, 10, 6},
        {"moved", [](HWND child) { MoveWindow(child, 50, 20, 40, 30, false); }, 50, 20, 6},
        {"narrowed", [](HWND child) { MoveWindow(child, 10, 10, 3, 30, false); }, 10, 10, 3},
        {"hidden", [](HWND child) { ShowWindow(child, SW_HIDE); }, -1, -1, 0},
        {"destroyed", [](HWND child) { DestroyWindow(child); }, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        HWND child = CreateWindowEx(0, "GdiTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30,
                                    window, nullptr, instance, 0);
        ASSERT_TRUE(child);
        HDC dc = GetDC(child);
        RECT all{0, 0, 100, 60};
        HDC screen = GetDC(window);
        FillRect(screen, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window, screen);
        RECT first{0, 0, 1, 1};
        FillRect(dc, &first, HBRUSH(GetStockObject(BLACK_BRUSH)));  // the context has drawn once
        c.apply(child);
        RECT area{0, 0, 6, 2};
        FillRect(dc, &area, HBRUSH(GetStockObject(WHITE_BRUSH)));
        int white = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) white += Pixel(x, y) == kWhite;
        EXPECT_EQ(white, c.shownWidth * 2);
        if (c.x >= 0) {
            EXPECT_EQ(Pixel(c.x, c.y), kWhite);
            EXPECT_EQ(Pixel(c.x + c.shownWidth - 1, c.y + 1), kWhite);
        }
        ReleaseDC(child, dc);
        if (IsWindow(child)) DestroyWindow(child);
    }
}

TEST_F(WindowDcTest, FillRectPaintsTheBrushColour) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // The right and bottom edges are exclusive: columns 5 to 7 and rows 5 and 6 are painted, while
    // column 8 and row 7 are not.
    RECT area{5, 5, 8, 7};
    EXPECT_NE(FillRect(dc, &area, brush), 0);
    // A surface pixel has red in its high byte, the reverse of the byte order that RGB packs.
    EXPECT_EQ(Pixel(5, 5), 0x123456u);
    EXPECT_EQ(Pixel(7, 6), 0x123456u);
    EXPECT_NE(Pixel(8, 6), 0x123456u);
    EXPECT_NE(Pixel(5, 7), 0x123456u);
    ReleaseDC(window, dc);
    DeleteObject(brush);
}

TEST_F(WindowDcTest, DrawTextMeasuresWithTheContextsFont) {
    HDC dc = GetDC(window);
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    ASSERT_GT(metrics.tmHeight, 0);
    // The extent packs the width in the low word and the height in the high word.
    DWORD extent = GetTextExtent(dc, "Cancel", 6);
    int width = LOWORD(extent);
    EXPECT_GT(width, 0);
    EXPECT_EQ(HIWORD(extent), metrics.tmHeight);

    // DT_CALCRECT grows this empty rectangle to the size of the text.
    RECT rect{10, 10, 10, 10};
    EXPECT_EQ(DrawText(dc, "&Cancel", -1, &rect, DT_CALCRECT | DT_SINGLELINE), metrics.tmHeight);
    EXPECT_EQ(rect.right - rect.left, width) << "the & takes no room";
    EXPECT_EQ(rect.bottom - rect.top, metrics.tmHeight);

    RECT twoLines{0, 0, 200, 0};
    EXPECT_EQ(DrawText(dc, "Cancel\nCancel", -1, &twoLines, DT_CALCRECT), 2 * metrics.tmHeight);
    EXPECT_EQ(twoLines.right, width);

    // One unit more than a single word needs: two words with their blank cannot fit, so three
    // words take three lines.
    RECT wrapped{0, 0, static_cast<std::int16_t>(width + 1), 0};
    EXPECT_EQ(DrawText(dc, "Cancel Cancel Cancel", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK),
              3 * metrics.tmHeight);
    ReleaseDC(window, dc);
}

TEST_F(WindowDcTest, OpaqueTextPaintsItsBackground) {
    HDC dc = GetDC(window);
    RECT all{0, 0, 100, 60};
    FillRect(dc, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));
    SetBkColor(dc, RGB(0, 0, 255));
    EXPECT_TRUE(TextOut(dc, 0, 0, "i", 1));
    // The corner lies in the letter's cell but outside its strokes, so it shows the background
    // colour.
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(3, 5), kBlack) << "the letter itself";

    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // The blue cell from the first TextOut has to be painted over, or it would still be there
    // after the transparent one.
    FillRect(dc, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));
    EXPECT_TRUE(TextOut(dc, 0, 0, "i", 1));
    EXPECT_EQ(Pixel(0, 0), 0x808080u);
    ReleaseDC(window, dc);
}

TEST_F(WindowDcTest, DrawTextUnderlinesTheMnemonicAndCentres) {
    HDC dc = GetDC(window);
    RECT all{0, 0, 100, 60};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    // The width of O is used for K as well, so the probe points below count on both letters being
    // equally wide.
    int charWidth = LOWORD(GetTextExtent(dc, "O", 1));
    // The underline is looked for one row below the first row under the ascent.
    int underline = metrics.tmAscent + 1;

    RECT line{0, 0, 100, 20};
    DrawText(dc, "&OK", -1, &line, DT_SINGLELINE);
    EXPECT_EQ(Pixel(charWidth / 2, underline), kBlack) << "O is underlined";
    EXPECT_EQ(Pixel(charWidth + charWidth / 2, underline), kWhite) << "K is not";
    // If the ampersand had been drawn, the text would be three cells wide and the third would hold
    // ink.
    EXPECT_EQ(Pixel(2 * charWidth + charWidth / 2, metrics.tmAscent / 2 + 1), kWhite) << "no third letter";

    RECT centred{0, 30, 100, 50};
    DrawText(dc, "OK", -1, &centred, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    // With letters 8 wide, for example, the text would start at (100 - 16) / 2 = 42 and end before
    // 58; the probes beside it would then be at 40 and 59.
    int left = (100 - 2 * charWidth) / 2;
    int middleY = 30 + metrics.tmAscent / 2 + 1;
    EXPECT_EQ(Pixel(left + charWidth / 2, middleY), kBlack);
    EXPECT_EQ(Pixel(left - 2, middleY), kWhite);
    EXPECT_EQ(Pixel(left + 2 * charWidth + 1, middleY), kWhite);
    ReleaseDC(window, dc);
}

}  // namespace
