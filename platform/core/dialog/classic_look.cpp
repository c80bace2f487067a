/*
 * Draws the shared parts of dialogs and controls out of solid rectangles and text. Bevels are two
 * nested calls of Edge, Edge is four calls of Fill, and Fill makes and deletes its own brush, so
 * callers have no brushes to manage. Rectangles are passed through MakeRect, which narrows
 * coordinates to 16 bits.
 */
#include "platform/core/dialog/classic_look.h"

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

void RaisedBevel(HDC dc, const RECT& rect) {
    Edge(dc, rect, kLight, kDarkShadow);
    Edge(dc, Inset(rect, 1), kFace, kShadow);
}

void SunkenBevel(HDC dc, const RECT& rect) {
    Edge(dc, rect, kShadow, kLight);
    Edge(dc, Inset(rect, 1), kDarkShadow, kFace);
}

void PressedBevel(HDC dc, const RECT& rect) {
    Edge(dc, rect, kDarkShadow, kDarkShadow);
    Edge(dc, Inset(rect, 1), kShadow, kFace);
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
    if (enabled) {
        SetTextColor(dc, color);
        DrawText(dc, text, -1, &rect, format);
    } else {
        // The light copy, one pixel right and down, must go first so that the grey text lies over
        // it. The colour argument is not used for disabled text.
        RECT emboss = MakeRect(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1);
        SetTextColor(dc, kLight);
        DrawText(dc, text, -1, &emboss, format);
        SetTextColor(dc, kGrayText);
        DrawText(dc, text, -1, &rect, format);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace platform::look
