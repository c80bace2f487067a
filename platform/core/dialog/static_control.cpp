// "STATIC": a text label (left-aligned with word wrap, or centred) or an icon.
#include <algorithm>
#include <string>

#include "platform/core/dialog/classic_look.h"
#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/dialog/window_states.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

// Implements the window procedure of the static control, with a font and an icon remembered for
// each window. StaticWindowProc creates the state on WM_CREATE and erases it on WM_NCDESTROY; in
// between, messages change it and invalidate the window, and Paint draws the result on the next
// WM_PAINT. The caption is not part of the state but is read afresh at each paint. The handles are
// only remembered here: erasing the state deletes neither font nor icon.
struct StaticState {
    HFONT font;
    HICON icon;
};

WindowStates<StaticState> states;

// An icon control takes the size of its icon, keeping its place.
void FitToIcon(HWND window, HICON icon) {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    if (!IconPixels(icon, &pixels, &width, &height)) return;
    RECT rect;
    GetWindowRect(window, &rect);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
    // parent's client area. Without the conversion the control would jump by the parent's position
    // on screen.
    POINT origin{rect.left, rect.top};
    HWND parent = GetParent(window);
    if (parent) ScreenToClient(parent, &origin);
    MoveWindow(window, origin.x, origin.y, width, height, true);
}

// The rectangle a label's text keeps to: its own, but never nearer than one
// average character to its dialog's left or right edge, so that wrapped text
// does not run into the frame of a dialog whose label reaches its edge.
RECT TextArea(HWND window, HDC dc, HFONT font, RECT client) {
    HWND parent = GetParent(window);
    if (!parent) return client;
    RECT parentClient;
    GetClientRect(parent, &parentClient);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    ScreenToClient(parent, &origin);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC metrics;
    int margin = GetTextMetrics(dc, &metrics) ? metrics.tmAveCharWidth : 4;
    SelectObject(dc, old);
    int left = std::max<int>(client.left, margin - origin.x);
    int right = std::min<int>(client.right, parentClient.right - margin - origin.x);
    if (right <= left) return client;
    return look::MakeRect(left, client.top, right, client.bottom);
}

void Paint(HWND window, StaticState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    look::Fill(dc, client, look::kFace);
    DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
    if ((style & kControlTypeMask) == SS_ICON) {
        if (state.icon) DrawIcon(dc, 0, 0, state.icon);
    } else {
        UINT format = DT_WORDBREAK;
        if ((style & kControlTypeMask) == SS_CENTER) format |= DT_CENTER;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        std::string text = ControlText(window);
        HFONT font = ControlFont(state.font);
        look::Text(dc, font, text.c_str(), TextArea(window, dc, font, client), format,
                   IsWindowEnabled(window));
    }
    EndPaint(window, &paint);
}

}  // namespace

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_CREATE, so each case that uses the state checks it.
    // WM_CREATE and WM_NCDESTROY leave this pointer out of date and must not use it afterwards.
    StaticState* state = states.Find(window);
    switch (message) {
    case WM_CREATE:
        states.Create(window);
        return 0;
    case WM_NCDESTROY:
        states.Erase(window);
        break;
    case WM_PAINT:
        if (!state) break;
        Paint(window, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SETFONT:
        if (state) state->font = HFONT::FromWord(wParam);
        if (lParam) InvalidateRect(window, nullptr, true);
        return 0;
    case WM_GETFONT:
        return state ? state->font.Word() : 0;
    case WM_SETTEXT: {
        // The default procedure stores the new text first; the repaint then reads it through
        // ControlText.
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, true);
        return result;
    }
    case WM_ENABLE:
        InvalidateRect(window, nullptr, true);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON: {
        if (!state || ControlType(window) != SS_ICON) return 0;
        HICON previous = state->icon;
        state->icon = HICON::FromWord(wParam);
        // A null icon clears the picture but leaves the control at its present size.
        if (state->icon) FitToIcon(window, state->icon);
        InvalidateRect(window, nullptr, true);
        return previous.Word();
    }
    case STM_GETICON:
        return state ? state->icon.Word() : 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void ResetStaticControls() { states.Clear(); }

}  // namespace platform
