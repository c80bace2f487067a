// DefWindowProc: what a window does with a message its procedure leaves alone.
#include <algorithm>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"
#include "platform/gdi.h"

namespace platform {
namespace {

// Answers messages that a window procedure passes on, with one switch in DefWindowProc and helpers
// that look the window up by handle. The title lives in the window record: WM_NCCREATE and
// WM_SETTEXT write it, WM_GETTEXT and WM_GETTEXTLENGTH read it. Closing goes step by step, by sent
// messages, so that a window procedure can step in: Alt+F4 sends WM_SYSCOMMAND with SC_CLOSE, that
// sends WM_CLOSE, and WM_CLOSE destroys the window.
constexpr DWORD kAltHeld = 1u << 29;

void StoreText(HWND window, const char* text) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return;
    w->text.Assign(text != nullptr ? text : "");
    if (w->native != 0) {
        CurrentBackend().SetTitle(w->native, Windows1252ToUtf8(w->text.View()));
        // A self-drawn frame shows the title, so a new title marks it here and NextPaintMessage
        // paints it later.
        if (w->frame.top > 0 && IsShown(*w)) w->needsFrame = true;
    }
}

LRESULT CopyText(HWND window, WPARAM capacity, LPARAM buffer) {
    Window* w = LookupWindow(window);
    char* out = reinterpret_cast<char*>(buffer);
    if (w == nullptr || out == nullptr || capacity == 0) return 0;
    // One byte is kept for the terminator: capacity 5 and a text of 8 characters copy 4 and return
    // 4. Capacity 0 has already left above, where the subtraction would wrap.
    std::size_t n = std::min<std::size_t>(w->text.size(), capacity - 1u);
    w->text.View().copy(out, n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT EraseBackground(HWND window, HDC dc) {
    Window* w = LookupWindow(window);
    if (w == nullptr || !w->windowClass || !w->windowClass->background) return 0;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, w->windowClass->background);
    return 1;
}

LRESULT SetClassCursor(HWND window, WPARAM wParam, LPARAM lParam) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return 0;
    // A parent may choose the cursor for its children.
    if (IsChildWindow(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam) != 0) return 1;
    if (!w->windowClass || !w->windowClass->cursor) return 0;
    SetCursor(w->windowClass->cursor);
    return 1;
}

}  // namespace
}  // namespace platform

using namespace platform;

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
            StoreText(window, create != nullptr ? create->lpszName : nullptr);
            return 1;
        }
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            // The mask drops the low four bits, which the system may use for itself: 0xF062 still
            // counts as SC_CLOSE, 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & kAltHeld) != 0)
                SendMessage(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_ERASEBKGND:
            return EraseBackground(window, HDC::FromWord(wParam));
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_NCACTIVATE:
            if (Window* w = LookupWindow(window)) {
                // Recorded even when nothing is painted now, so that a later painting of the frame
                // can use the right state.
                w->shownActive = wParam != 0;
                if (w->frame.top > 0 && IsShown(*w)) PaintFrameNow(window);
            }
            return 1;
        case WM_SETCURSOR:
            return SetClassCursor(window, wParam, lParam);
        case WM_SETTEXT:
            StoreText(window, reinterpret_cast<const char*>(lParam));
            return 1;
        case WM_GETTEXT:
            return CopyText(window, wParam, lParam);
        case WM_GETTEXTLENGTH: {
            Window* w = LookupWindow(window);
            return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        default:
            return 0;
    }
}
