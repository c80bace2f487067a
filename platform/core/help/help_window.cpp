// The help window: an ordinary top-level window titled "Scurrimps Help" that
// shows one topic, its title above its paragraphs, wrapped to the window's
// width. It moves and resizes like any framed window; a scroll bar of its own
// on the right, the arrow keys, Page Up and Page Down, Home and End scroll
// the text. Esc, a click on the control-menu box of a self-drawn frame and
// HELP_QUIT close it. One help window serves the whole program: a new topic
// replaces the one it shows.
#include <algorithm>
#include <vector>

#include "platform/constants.h"
#include "platform/core/dialog/classic_look.h"
#include "platform/core/dialog/dialog_frame.h"
#include "platform/core/help/help_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

constexpr const char* kHelpClass = "ScurrimpsHelp";
constexpr const char* kHelpTitle = "Scurrimps Help";
constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 340;
constexpr int kMargin = 10;
constexpr int kListIndent = 16;
constexpr int kScrollBarWidth = 16;

using look::Fill;
using look::MakeRect;

// Black on white, as a page; the scroll bar in the dialogs' classic look.
constexpr COLORREF kPaper = look::kWindow;
constexpr COLORREF kInk = look::kWindowText;
constexpr COLORREF kTrack = look::kScrollBar;

// A piece of the topic laid out at the window's width, in content
// coordinates (0 at the top of the title).
struct Block {
    std::string text;
    RECT box;
    bool title = false;
    bool bullet = false;
};

struct HelpView {
    HWND window;
    HelpTopic topic;
    std::vector<Block> blocks;
    int layoutWidth = -1;  // the text width the blocks were laid out for
    int contentHeight = 0;
    int scroll = 0;         // pixels of content above the client area
    bool classRegistered = false;
    bool draggingThumb = false;
    int thumbGrab = 0;      // where on the thumb the drag holds it
    bool menuBoxPressed = false;  // a press began on a self-drawn control-menu box
};

HelpView view;

// Both fonts are stock objects, so nothing here deletes them.
HFONT BodyFont() { return HFONT(GetStockObject(ANSI_VAR_FONT)); }
HFONT TitleFont() { return HFONT(GetStockObject(SYSTEM_FONT)); }

RECT ClientRect() {
    RECT client;
    GetClientRect(view.window, &client);
    return client;
}

// The client width less the scroll bar and a margin on each side: 400 gives 364. The floor of 1
// keeps the width positive in a tiny window.
int TextWidth() { return std::max(1, ClientRect().right - kScrollBarWidth - 2 * kMargin); }
int PageHeight() { return std::max(1, static_cast<int>(ClientRect().bottom)); }
// contentHeight includes the top margin but not the bottom one, which is added here: content of
// 590 in a page of 300 scrolls by up to 300. Zero means that everything fits.
int MaxScroll() { return std::max(0, view.contentHeight + kMargin - PageHeight()); }

int LineHeight() {
    HDC dc = GetDC(view.window);
    SelectObject(dc, BodyFont());
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    ReleaseDC(view.window, dc);
    // At least 1, so that a line step is never zero.
    return std::max(1, metrics.tmHeight);
}

// The height of text wrapped into width with font.
int WrappedHeight(HDC dc, HFONT font, const std::string& text, int width) {
    SelectObject(dc, font);
    RECT box;
    box.right = static_cast<std::int16_t>(width);
    // DT_CALCRECT measures without drawing. The other flags must match those Paint draws with, or
    // the blocks would get heights that differ from their text.
    DrawText(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return box.bottom - box.top;
}

void LayOut() {
    const int width = TextWidth();
    // TextWidth is at least 1, so a layoutWidth of -1 never matches and always forces a new
    // layout.
    if (width == view.layoutWidth) return;
    view.layoutWidth = width;
    view.blocks.clear();
    HDC dc = GetDC(view.window);
    const int gap = LineHeight() / 2;
    int y = kMargin;
    auto add = [&](const std::string& text, HFONT font, int indent, bool title, bool bullet) {
        // A list item gives up its indent on the left and keeps the common right edge: at a width
        // of 364 it runs from 26 to 374, which is 348 wide. It must be measured at that same
        // width.
        int height = WrappedHeight(dc, font, text, width - indent);
        Block block{text, {}, title, bullet};
        block.box.left = static_cast<std::int16_t>(kMargin + indent);
        block.box.top = static_cast<std::int16_t>(y);
        block.box.right = static_cast<std::int16_t>(kMargin + width);
        block.box.bottom = static_cast<std::int16_t>(y + height);
        view.blocks.push_back(block);
        y += height + gap;
    };
    add(view.topic.title, TitleFont(), 0, true, false);
    for (const HelpParagraph& paragraph : view.topic.paragraphs)
        add(paragraph.text, BodyFont(), paragraph.listItem ? kListIndent : 0, false, paragraph.listItem);
    ReleaseDC(view.window, dc);
    // Takes back the gap added after the last block.
    view.contentHeight = y - gap;
}

// The scroll bar's parts, in client coordinates.
struct ScrollBar {
    RECT bar, up, down, thumb;
    int trackTop = 0, trackLength = 0, thumbLength = 0;
};

// Worked out afresh on each call from the client size, contentHeight and scroll. Painting, presses
// and drags all use it, so a press meets the parts where they are drawn.
ScrollBar ScrollBarNow() {
    const RECT client = ClientRect();
    const int left = client.right - kScrollBarWidth, right = client.right, height = client.bottom;
    ScrollBar s;
    s.bar = MakeRect(left, 0, right, height);
    // In a window lower than 32 pixels the arrows share the height: 20 gives 10 each and no track.
    const int arrow = std::min(kScrollBarWidth, height / 2);
    s.up = MakeRect(left, 0, right, arrow);
    s.down = MakeRect(left, height - arrow, right, height);
    s.trackTop = arrow;
    s.trackLength = std::max(0, height - 2 * arrow);
    const int total = std::max(1, view.contentHeight + kMargin);
    // The thumb takes the share of the track that the page has of the content: a track of 268 with
    // a page of 300 and a total of 600 gives 134. It is at least 8 long, but the lower bound is
    // itself capped by the track, since std::clamp needs its bounds in order.
    s.thumbLength = std::clamp(s.trackLength * PageHeight() / total, std::min(8, s.trackLength), s.trackLength);
    const int room = s.trackLength - s.thumbLength;
    // The thumb moves through the room left over as scroll runs from 0 to MaxScroll: with a room
    // of 134 and a maximum of 300, a scroll of 150 puts it at 67. The test avoids a division by
    // zero when everything fits.
    const int at = MaxScroll() > 0 ? room * view.scroll / MaxScroll() : 0;
    s.thumb = MakeRect(left, s.trackTop + at, right, s.trackTop + at + s.thumbLength);
    return s;
}

void ScrollTo(int position) {
    position = std::clamp(position, 0, MaxScroll());
    // Needed as well as cheap: Paint calls this on every pass, and without the early return each
    // paint would invalidate the window again.
    if (position == view.scroll) return;
    view.scroll = position;
    InvalidateRect(view.window, nullptr, true);
}

void ScrollBy(int pixels) { ScrollTo(view.scroll + pixels); }

// The right and bottom edges are outside, so parts that touch do not both claim a point.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A small solid triangle pointing up or down, centred in box.
void PaintArrow(HDC dc, const RECT& box, bool up) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int row = 0; row < 4; ++row) {
        // Row 0 is the tip, one pixel wide, and row 3 the base, seven wide. Both directions fill
        // the rows from cy - 2 to cy + 1, only in opposite order.
        int y = up ? cy - 2 + row : cy + 1 - row;
        Fill(dc, MakeRect(cx - row, y, cx + row + 1, y + 1), kInk);
    }
}

// A square grey box in a black frame, raised by a white and a grey line.
void PaintButtonFace(HDC dc, const RECT& box) {
    Fill(dc, box, look::kButtonFace);
    look::Frame(dc, box, look::kWindowFrame);
    look::Edge(dc, look::Inset(box, 1), look::kButtonHighlight, look::kButtonShadow);
}

void PaintScrollBar(HDC dc) {
    const ScrollBar s = ScrollBarNow();
    Fill(dc, s.bar, kTrack);
    Fill(dc, MakeRect(s.bar.left, s.bar.top, s.bar.left + 1, s.bar.bottom), look::kWindowFrame);
    PaintButtonFace(dc, s.up);
    PaintButtonFace(dc, s.down);
    PaintArrow(dc, s.up, true);
    PaintArrow(dc, s.down, false);
    if (MaxScroll() > 0) PaintButtonFace(dc, s.thumb);
}

void Paint() {
    // Comes before the clamp in ScrollTo, which depends on the new contentHeight.
    LayOut();
    ScrollTo(view.scroll);  // a wider window may need less scrolling
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view.window, &paint);
    RECT client = ClientRect();
    Fill(dc, client, kPaper);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    for (const Block& block : view.blocks) {
        // A copy is moved by the scroll position; the stored box stays in content coordinates.
        RECT box = block.box;
        box.top = static_cast<std::int16_t>(box.top - view.scroll);
        box.bottom = static_cast<std::int16_t>(box.bottom - view.scroll);
        if (box.bottom < 0 || box.top > client.bottom) continue;
        SelectObject(dc, block.title ? TitleFont() : BodyFont());
        DrawText(dc, block.text.c_str(), -1, &box, DT_WORDBREAK | DT_NOPREFIX);
        if (block.bullet) {
            // The bullet stands in the item's indent, between the margin and the left edge of its
            // text, level with the first line.
            RECT mark = MakeRect(kMargin, box.top, box.left, box.bottom);
            DrawText(dc, "\x95", 1, &mark, DT_NOPREFIX);
        }
    }
    PaintScrollBar(dc);
    EndPaint(view.window, &paint);
}

// Returns whether the key was used; HelpWindowProc passes the others on to DefWindowProc.
bool OnKey(WPARAM key) {
    const int line = LineHeight();
    // A page step keeps one line of the old page in view: a page of 300 with lines of 13 moves by
    // 287. It never drops below one line.
    const int page = std::max(line, PageHeight() - line);
    switch (key) {
        // HelpWindowProc has no case of its own for WM_CLOSE, so the closing is left to
        // DefWindowProc.
        case VK_ESCAPE: SendMessage(view.window, WM_CLOSE, 0, 0); return true;
        case VK_UP: ScrollBy(-line); return true;
        case VK_DOWN: ScrollBy(line); return true;
        case VK_PRIOR: ScrollBy(-page); return true;
        case VK_NEXT: ScrollBy(page); return true;
        case VK_HOME: ScrollTo(0); return true;
        case VK_END: ScrollTo(MaxScroll()); return true;
        default: return false;
    }
}

void OnPress(int x, int y) {
    const ScrollBar s = ScrollBarNow();
    if (!Inside(s.bar, x, y)) return;
    const int line = LineHeight();
    const int page = std::max(line, PageHeight() - line);
    if (Inside(s.up, x, y)) {
        ScrollBy(-line);
    } else if (Inside(s.down, x, y)) {
        ScrollBy(line);
    } else if (MaxScroll() > 0 && Inside(s.thumb, x, y)) {
        view.draggingThumb = true;
        view.thumbGrab = y - s.thumb.top;
        // With the capture, moves and the release still arrive when the pointer leaves the window.
        SetCapture(view.window);
    } else if (y < s.thumb.top) {
        ScrollBy(-page);
    } else {
        // What remains of the bar lies below the thumb's top. When everything fits, the page steps
        // do nothing, as ScrollTo clamps them to 0.
        ScrollBy(page);
    }
}

void OnDrag(int y) {
    const ScrollBar s = ScrollBarNow();
    const int room = s.trackLength - s.thumbLength;
    if (room <= 0) return;
    // The inverse of the thumb's placement in ScrollBarNow. With a grip of 10, a track top of 16,
    // a room of 134 and a maximum of 300, y = 150 gives 124 * 300 / 134 = 277. ScrollTo clamps
    // drags beyond the track.
    ScrollTo((y - view.thumbGrab - s.trackTop) * MaxScroll() / room);
}

// The cast to 16 bits restores the sign: a captured pointer left of or above the client area has
// negative coordinates, and 0xFFFB must read as -5.
int PointX(LPARAM lParam) { return static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))); }
int PointY(LPARAM lParam) { return static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam))); }

LRESULT HelpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != view.window) return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_SIZE:
            view.layoutWidth = -1;
            InvalidateRect(window, nullptr, true);
            return 0;
        case WM_KEYDOWN:
            if (OnKey(wParam)) return 0;
            break;
        case WM_LBUTTONDOWN:
            view.menuBoxPressed = InCaptionMenuBox(window, lParam);
            OnPress(PointX(lParam), PointY(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (view.draggingThumb) OnDrag(PointY(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (view.draggingThumb) {
                view.draggingThumb = false;
                ReleaseCapture();
            }
            if (view.menuBoxPressed) {
                view.menuBoxPressed = false;
                if (InCaptionMenuBox(window, lParam)) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_DESTROY:
            view.window = HWND();
            view.draggingThumb = false;
            return 0;
        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool EnsureHelpClass() {
    // The class is registered once and serves every later help window; after a failure the next
    // call tries again.
    if (view.classRegistered) return true;
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = HelpWindowProc;
    windowClass.lpszClassName = kHelpClass;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    view.classRegistered = RegisterClass(&windowClass);
    // The classic frame, where no window manager draws one.
    SetFramePainter(PaintDialogFrame);
    return view.classRegistered;
}

// Beside the active window, right or left, when there is room, else in the
// screen's middle.
POINT PlaceOnScreen() {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    POINT at;
    at.x = static_cast<std::int16_t>(std::max(0, (screenWidth - kDefaultWidth) / 2));
    at.y = static_cast<std::int16_t>(std::max(0, (screenHeight - kDefaultHeight) / 2));
    if (HWND active = GetActiveWindow(); active && IsWindow(active)) {
        RECT beside;
        GetWindowRect(active, &beside);
        // The right side is preferred. On a screen 1024 wide the active window must end at 604 or
        // before; for the left side it must start at 420 or later.
        const bool right = beside.right + kDefaultWidth <= screenWidth;
        const bool left = beside.left - kDefaultWidth >= 0;
        if (right || left) {
            at.x = static_cast<std::int16_t>(right ? beside.right : beside.left - kDefaultWidth);
            // Level with the active window, but kept on the screen: at a height of 768 the top is
            // at most 428.
            at.y = static_cast<std::int16_t>(std::clamp<int>(beside.top, 0, std::max(0, screenHeight - kDefaultHeight)));
        }
    }
    return at;
}

}  // namespace

bool ShowHelpTopic(const HelpTopic& topic) {
    if (!EnsureHelpClass()) return false;
    if (!view.window || !IsWindow(view.window)) {
        const POINT at = PlaceOnScreen();
        // Drops a handle that is no longer a window, so that it stays empty if CreateWindow fails.
        view.window = HWND();
        HWND window = CreateWindow(kHelpClass, kHelpTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                   at.x, at.y, kDefaultWidth, kDefaultHeight, HWND(), HMENU(), HINSTANCE(), 0);
        if (!window) return false;
        view.window = window;
    }
    view.topic = topic;
    // A new topic at an unchanged width would otherwise keep the old topic's blocks.
    view.layoutWidth = -1;
    view.scroll = 0;
    InvalidateRect(view.window, nullptr, true);
    ShowWindow(view.window, SW_SHOWNORMAL);
    SetActiveWindow(view.window);
    UpdateWindow(view.window);
    return true;
}

void CloseHelpWindow() {
    if (view.window && IsWindow(view.window)) DestroyWindow(view.window);
    // WM_DESTROY normally empties the handle already; this also covers one whose window was gone
    // before the call.
    view.window = HWND();
}

HWND HelpWindow() { return view.window; }

// Clears classRegistered too, so the next topic registers the class again.
void ResetHelp() { view = HelpView{}; }

}  // namespace platform
