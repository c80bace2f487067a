// "BUTTON": push buttons (the default one with a thick border), automatic
// check boxes and group boxes. A click is a press and a release inside, or
// Space while the button has the focus.
#include <string>

#include "platform/core/dialog/classic_look.h"
#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/dialog/window_states.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

// The tick in PaintCheckMark is 7 pixels square and is drawn 3 pixels in from the box, which
// centres it: 3 + 7 + 3 = 13. A change of size here needs a new tick or offset.
constexpr int kCheckBoxSize = 13;
constexpr int kCheckBoxGap = 5;

// What a button must remember between messages. Its type is not kept here but read from the window
// style each time, because BM_SETSTYLE can change it.
struct ButtonState {
    HFONT font;
    // 0 or 1; only automatic check boxes change it.
    UINT check = 0;
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the mouse button went down on it
    // Set from the first Space press to its release, so that key repeat does not press again and a
    // release without a press does not click.
    bool spaceDown = false;
    bool focused = false;
};

// One entry per button, from WM_CREATE to WM_NCDESTROY. A pointer from Find must be fetched again
// after any call that may run other code and destroy the window.
WindowStates<ButtonState> states;

bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

void Redraw(HWND window) { InvalidateRect(window, nullptr, true); }

// Redraws only on a change, so dragging the mouse about inside a held button does not repaint it
// at every move.
void SetPressed(HWND window, ButtonState& s, bool pressed) {
    if (s.pressed == pressed) return;
    s.pressed = pressed;
    Redraw(window);
}

// The coordinates are signed 16-bit values: with the mouse captured, a point left of the button
// arrives as 0xFFFF and must be read as -1, not 65535. The right and bottom edges lie outside.
bool Inside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

// The text's own rectangle within area, for the focus rectangle.
RECT TextBounds(HDC dc, HFONT font, const std::string& text, RECT area, UINT format) {
    RECT bounds = area;
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    // DT_CALCRECT makes DrawText measure instead of draw. Only the size is taken from the result;
    // the position is worked out below from the alignment flags, so a text 40 wide centred in an
    // area 100 wide starts 30 in.
    DrawText(dc, text.c_str(), -1, &bounds, format | DT_CALCRECT);
    SelectObject(dc, old);
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    int left = area.left, top = area.top;
    if (format & DT_CENTER) left = area.left + (area.right - area.left - width) / 2;
    if (format & DT_VCENTER) top = area.top + (area.bottom - area.top - height) / 2;
    return look::MakeRect(left, top, left + width, top + height);
}

void PaintPushButton(HWND window, HDC dc, const ButtonState& s, RECT client) {
    look::Fill(dc, client, look::kFace);
    RECT face = client;
    if (ControlType(window) == BS_DEFPUSHBUTTON) {
        // The default button's extra border takes the outermost pixel, and the bevel moves in by
        // one to make room for it.
        look::Edge(dc, face, look::kDarkShadow, look::kDarkShadow);
        face = look::Inset(face, 1);
    }
    if (s.pressed) look::PressedBevel(dc, face);
    else look::RaisedBevel(dc, face);
    RECT textArea = look::Inset(face, 2);
    // The label moves one pixel right and down with the pushed face; the focus rectangle below
    // stays put.
    if (s.pressed) textArea = look::MakeRect(textArea.left + 1, textArea.top + 1,
                                             textArea.right + 1, textArea.bottom + 1);
    std::string text = ControlText(window);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    look::Text(dc, ControlFont(s.font), text.c_str(), textArea, format, IsWindowEnabled(window));
    if (s.focused) look::FocusRect(dc, look::Inset(face, 3));
}

// A classic tick, drawn pixel row by pixel row.
void PaintCheckMark(HDC dc, int left, int top, COLORREF color) {
    static const char* const rows[] = {
        "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (rows[y][x] == '#')
                look::Fill(dc, look::MakeRect(left + x, top + y, left + x + 1, top + y + 1), color);
}

void PaintCheckBox(HWND window, HDC dc, const ButtonState& s, RECT client) {
    look::Fill(dc, client, look::kFace);
    bool enabled = IsWindowEnabled(window);
    // Centres the box on the text's line: in a client area 20 high it starts at (20 - 13) / 2 = 3
    // and ends at 16.
    int boxTop = (client.bottom - kCheckBoxSize) / 2;
    RECT box = look::MakeRect(0, boxTop, kCheckBoxSize, boxTop + kCheckBoxSize);
    look::Fill(dc, box, enabled ? look::kFieldBackground : look::kFace);
    look::SunkenBevel(dc, box);
    if (s.check) PaintCheckMark(dc, 3, boxTop + 3, enabled ? look::kText : look::kGrayText);

    std::string text = ControlText(window);
    RECT textArea = look::MakeRect(kCheckBoxSize + kCheckBoxGap, 0, client.right, client.bottom);
    UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    look::Text(dc, ControlFont(s.font), text.c_str(), textArea, format, enabled);
    if (s.focused) {
        RECT bounds = TextBounds(dc, s.font, text, textArea, format);
        look::FocusRect(dc, look::MakeRect(bounds.left - 1, bounds.top - 1, bounds.right + 1,
                                           bounds.bottom + 1));
    }
}

// A group box leaves its inside alone: the controls it groups lie there.
void PaintGroupBox(HWND window, HDC dc, const ButtonState& s, RECT client) {
    HGDIOBJ old = SelectObject(dc, ControlFont(s.font));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    // The frame's top line runs through the middle of the caption, so it depends on the font: a
    // text height of 16 puts it at 8.
    int lineTop = metrics.tmHeight / 2;
    RECT frame = look::MakeRect(0, lineTop, client.right, client.bottom);
    // Two frames one pixel apart look like an etched groove. The light one goes first, so that the
    // shadow wins where they cross.
    look::Edge(dc, look::MakeRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom),
               look::kLight, look::kLight);
    look::Edge(dc, look::MakeRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1),
               look::kShadow, look::kShadow);

    std::string text = ControlText(window);
    if (text.empty()) return;
    RECT label = TextBounds(dc, s.font, text, look::MakeRect(8, 0, client.right - 8, client.bottom),
                            DT_LEFT | DT_SINGLELINE);
    // Clears the frame line behind the caption, with 2 pixels to spare on each side. This must
    // come after the frame and before the text.
    label = look::MakeRect(label.left - 2, label.top, label.right + 2, label.bottom);
    look::Fill(dc, label, look::kFace);
    look::Text(dc, ControlFont(s.font), text.c_str(), look::MakeRect(8, 0, client.right - 8, client.bottom),
               DT_LEFT | DT_SINGLELINE, IsWindowEnabled(window));
}

// A type with no painter is left undrawn, but BeginPaint and EndPaint still run as a pair.
void Paint(HWND window, const ButtonState& s) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    DWORD type = ControlType(window);
    if (IsPush(type)) PaintPushButton(window, dc, s, client);
    else if (type == BS_AUTOCHECKBOX) PaintCheckBox(window, dc, s, client);
    else if (type == BS_GROUPBOX) PaintGroupBox(window, dc, s, client);
    EndPaint(window, &paint);
}

// Tells the dialog code what the control is: a group box answers as static text, and the two push
// button types say whether they are the default button now.
LRESULT DialogCode(HWND window) {
    DWORD type = ControlType(window);
    if (type == BS_GROUPBOX) return DLGC_STATIC;
    if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DLGC_BUTTON;
}

}  // namespace

// The state lookup proves the window belongs to this class. The type bits alone would not, since
// other control classes use the same bits for their own types.
bool IsPushButton(HWND window) { return states.Find(window) && IsPush(ControlType(window)); }

void ClickButton(HWND button) {
    ButtonState* s = states.Find(button);
    if (!s || ControlType(button) == BS_GROUPBOX) return;
    if (ControlType(button) == BS_AUTOCHECKBOX) {
        // Toggled before the parent is told, so a parent that asks for BM_GETCHECK while handling
        // BN_CLICKED gets the new value.
        s->check = s->check ? 0 : 1;
        Redraw(button);
    }
    // The parent may destroy the button while handling the message, so the state is not touched
    // after this point.
    HWND parent = GetParent(button);
    if (parent)
        SendMessage(parent, WM_COMMAND, GetWindowWord(button, GWW_ID),
                    MAKELPARAM(button.Word(), BN_CLICKED));
}

// WM_CREATE is handled before the state is checked, as it makes the state. Messages that come
// before it or after WM_NCDESTROY find none and get the default handling.
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = states.Find(window);
    if (message == WM_CREATE) {
        states.Create(window);
        return 0;
    }
    if (!s) return DefWindowProc(window, message, wParam, lParam);
    bool group = ControlType(window) == BS_GROUPBOX;
    switch (message) {
    case WM_NCDESTROY:
        states.Erase(window);
        break;
    case WM_PAINT:
        Paint(window, *s);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done: push buttons and check boxes fill their whole area when
        // painting, and a group box must not wipe what lies inside it.
        return 1;
    case WM_SETFONT:
        // Only the handle is kept and nothing here deletes the font, so whoever set it must keep
        // it alive while the button uses it.
        s->font = HFONT::FromWord(wParam);
        if (lParam) Redraw(window);
        return 0;
    case WM_GETFONT:
        return s->font.Word();
    case WM_SETTEXT: {
        // The default handling stores the text, so it must run before the redraw that reads it
        // back.
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        Redraw(window);
        return result;
    }
    case WM_ENABLE:
        Redraw(window);
        return 0;
    case WM_GETDLGCODE:
        return DialogCode(window);
    case WM_SETFOCUS:
        if (group) break;
        s->focused = true;
        Redraw(window);
        NoteControlFocus(window);
        return 0;
    // Losing the focus cancels a press under way, by mouse or by Space, without a click. Tracking
    // is cleared before the capture is released, so a later button release does nothing.
    case WM_KILLFOCUS:
        s->focused = false;
        s->spaceDown = false;
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        s->pressed = false;
        Redraw(window);
        NoteControlFocus(window);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (group) return 0;
        if (GetFocus() != window) SetFocus(window);
        // SetFocus sends messages to other windows, whose handlers may destroy this one, so the
        // state is looked up again.
        if ((s = states.Find(window)) == nullptr) return 0;
        s->tracking = true;
        SetCapture(window);
        SetPressed(window, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        // While the mouse button is held, the face springs up when the pointer leaves and sinks
        // again when it returns.
        if (s->tracking) SetPressed(window, *s, Inside(window, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (!s->tracking) return 0;
        s->tracking = false;
        ReleaseCapture();
        SetPressed(window, *s, false);
        // The click comes last, after tracking, capture and the pressed look are all reset,
        // because the parent's handler may open a dialog or destroy the button.
        if (Inside(window, lParam)) ClickButton(window);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !group && !s->spaceDown) {
            s->spaceDown = true;
            SetPressed(window, *s, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            SetPressed(window, *s, false);
            ClickButton(window);
        }
        return 0;
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        // Any nonzero value counts as checked: 2 is stored as 1. Unlike a click, this does not
        // notify the parent.
        if (ControlType(window) == BS_AUTOCHECKBOX && s->check != (wParam ? 1u : 0u)) {
            s->check = wParam ? 1 : 0;
            Redraw(window);
        }
        return 0;
    case BM_GETSTATE:
        // The check is in the lowest bit, with 4 added for pressed and 8 for focused: a checked,
        // focused box that is not pressed gives 1 + 8 = 9.
        return s->check | (s->pressed ? 4 : 0) | (s->focused ? 8 : 0);
    case BM_SETSTATE:
        SetPressed(window, *s, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
        // Only the type bits are taken from wParam; the window's other style bits stay as they
        // are.
        DWORD changed = (style & ~kControlTypeMask) | (wParam & kControlTypeMask);
        if (changed != style) {
            SetWindowLong(window, GWL_STYLE, static_cast<LONG>(changed));
            if (lParam) Redraw(window);
        }
        return 0;
    }
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Buttons that still exist afterwards have no state and fall back to the default window handling.
void ResetButtonControls() { states.Clear(); }

}  // namespace platform
