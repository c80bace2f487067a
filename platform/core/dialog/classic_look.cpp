#include "platform/core/dialog/classic_look.h"

#include <initializer_list>

namespace platform::look {

// Values outside -32768 to 32767 do not survive the narrowing.
RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = static_cast<std::int16_t>(left);
    r.top = static_cast<std::int16_t>(top);
    r.right = static_cast<std::int16_t>(right);
    r.bottom = static_cast<std::int16_t>(bottom);
    return r;
}

// A rectangle narrower than twice the inset comes out reversed, which Fill then ignores.
RECT Inset(RECT rect, int by) {
    return MakeRect(rect.left + by, rect.top + by, rect.right - by, rect.bottom - by);
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    if (!brush) return;
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The last two strips own the shared corners: in a square of 10, the top strip covers x 0 to 8 and
// the bottom one 0 to 9.
void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    Fill(dc, MakeRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
    Fill(dc, MakeRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
    Fill(dc, MakeRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
    Fill(dc, MakeRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

void Frame(HDC dc, const RECT& rect, COLORREF color) { Edge(dc, rect, color, color); }

RECT ButtonFace(HDC dc, const RECT& r, bool pressed, bool thickFrame) {
    Fill(dc, r, kButtonFace);
    if (r.right - r.left < 8 || r.bottom - r.top < 8) return r;
    // The frame, its corner pixels left to the background so that the button
    // looks rounded; the default button's is two pixels thick.
    for (const RECT& corner : {MakeRect(r.left, r.top, r.left + 1, r.top + 1),
                               MakeRect(r.right - 1, r.top, r.right, r.top + 1),
                               MakeRect(r.left, r.bottom - 1, r.left + 1, r.bottom),
                               MakeRect(r.right - 1, r.bottom - 1, r.right, r.bottom)})
        Fill(dc, corner, kWindow);
    Fill(dc, MakeRect(r.left + 1, r.top, r.right - 1, r.top + 1), kWindowFrame);
    Fill(dc, MakeRect(r.left + 1, r.bottom - 1, r.right - 1, r.bottom), kWindowFrame);
    Fill(dc, MakeRect(r.left, r.top + 1, r.left + 1, r.bottom - 1), kWindowFrame);
    Fill(dc, MakeRect(r.right - 1, r.top + 1, r.right, r.bottom - 1), kWindowFrame);
    RECT in = Inset(r, 1);
    if (thickFrame) {
        Frame(dc, in, kWindowFrame);
        in = Inset(in, 1);
    }
    if (pressed) {
        Fill(dc, MakeRect(in.left, in.top, in.right, in.top + 1), kButtonShadow);
        Fill(dc, MakeRect(in.left, in.top, in.left + 1, in.bottom), kButtonShadow);
        return MakeRect(in.left + 1, in.top + 1, in.right, in.bottom);
    }
    // Shadow first, the highlight over its far ends: the corners step.
    Fill(dc, MakeRect(in.left, in.bottom - 2, in.right, in.bottom), kButtonShadow);
    Fill(dc, MakeRect(in.right - 2, in.top, in.right, in.bottom), kButtonShadow);
    Fill(dc, MakeRect(in.left, in.top, in.right - 1, in.top + 1), kButtonHighlight);
    Fill(dc, MakeRect(in.left, in.top, in.left + 1, in.bottom - 1), kButtonHighlight);
    return MakeRect(in.left + 1, in.top + 1, in.right - 2, in.bottom - 2);
}

void FocusRect(HDC dc, const RECT& r) {
    HBRUSH brush = CreateSolidBrush(kText);
    if (!brush) return;
    auto dot = [&](int x, int y) {
        RECT d = MakeRect(x, y, x + 1, y + 1);
        FillRect(dc, &d, brush);
    };
    // Steps of two leave every other pixel untouched: a width of 9 gets dots at 0, 2, 4, 6 and 8.
    for (int x = r.left; x < r.right; x += 2) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
    DeleteObject(brush);
}

void Text(HDC dc, HFONT font, const char* text, RECT rect, UINT format, bool enabled,
          COLORREF color) {
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? color : kGrayText);
    DrawText(dc, text, -1, &rect, format);
    if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace platform::look
