/*
 * Grows a dialog downwards when its description needs more room than it has. The text's right edge
 * is set first and its height measured at that width; any shortfall becomes one shift, applied
 * alike to the text's bottom, the controls below and the dialog's height. The two entry points
 * differ only in the control that bounds the text.
 */
#include "password/login_prompt_layout.h"

#include <algorithm>

#include "platform/constants.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "resources/resource_ids.h"

namespace {

// A child's rectangle in its dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void MoveChild(HWND child, const RECT& rect) {
    MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, false);
}

struct TextNeeds {
    int height = 0;
    int lineHeight = 0;
};

// How tall the description's text is when wrapped at width, as it draws it.
TextNeeds MeasureText(HWND description, int width) {
    char text[1024];
    GetWindowText(description, text, sizeof text);
    HDC dc = GetDC(description);
    const WORD font = static_cast<WORD>(SendMessage(description, WM_GETFONT, 0, 0));
    // A font of 0 means the control draws in the system font, which the DC already has, so nothing
    // is selected or put back.
    HGDIOBJ old = font ? SelectObject(dc, HFONT::FromWord(font)) : HGDIOBJ();
    TextNeeds needs;
    TEXTMETRIC metrics;
    if (GetTextMetrics(dc, &metrics)) needs.lineHeight = metrics.tmHeight;
    RECT bounds{0, 0, static_cast<std::int16_t>(width), 0};
    // DT_CALCRECT draws nothing; it only extends bounds down to the last wrapped line.
    DrawText(dc, text, -1, &bounds, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    needs.height = bounds.bottom - bounds.top;
    if (old) SelectObject(dc, old);
    ReleaseDC(description, dc);
    return needs;
}

// The dialog's text fitted above the control below, which moves down with
// everything under it as far as the text needs.
void FitTextAbove(HWND dialog, int belowId) {
    HWND description = GetDlgItem(dialog, IDC_STATIC);
    HWND icon = GetDlgItem(dialog, IDC_PASSWORD_ICON);
    HWND below = GetDlgItem(dialog, belowId);
    if (!description || !icon || !below) return;
    RECT client;
    GetClientRect(dialog, &client);
    RECT text = ChildRect(dialog, description);
    text.right = static_cast<std::int16_t>(client.right - ChildRect(dialog, icon).left);
    const TextNeeds needs = MeasureText(description, text.right - text.left);
    const int belowTop = ChildRect(dialog, below).top;
    const int room = belowTop - needs.lineHeight / 2;
    // With text.top 10, height 48, lineHeight 16 and belowTop 50, room is 42 and shift 16: the
    // text ends at 58 and the control below lands on 66, half a line lower.
    const int shift = std::max(0, text.top + needs.height - room);
    text.bottom = static_cast<std::int16_t>(room + shift);
    MoveChild(description, text);
    if (shift == 0) return;
    // everything from the control below down moves as one
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = ChildRect(dialog, child);
        // belowTop was read before anything moved, so the test holds for the whole loop; children
        // that start higher stay put.
        if (rect.top < belowTop) continue;
        rect.top = static_cast<std::int16_t>(rect.top + shift);
        rect.bottom = static_cast<std::int16_t>(rect.bottom + shift);
        MoveChild(child, rect);
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    // The top-left corner stays, so a centred dialog is off centre after this.
    MoveWindow(dialog, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top + shift, false);
}

}  // namespace

void FitLoginDescription(HWND dialog) { FitTextAbove(dialog, IDC_PASSWORD_LABEL); }

void FitLoginNotice(HWND notice) { FitTextAbove(notice, IDOK); }
