// "EDIT": a single-line field with a border, a caret and a selection.
// Without ES_AUTOHSCROLL the text never scrolls: typing stops where the text
// would pass the visible width. ES_PASSWORD shows every character as '*'.
// A field refuses what it cannot hold (a character past its limit or its
// width, one outside its character set) with a beep, and stays as it was. A
// password field may be switched to UTF-8 (EM_HOSTSETUTF8): it then holds any
// character, its limit counts bytes, and the caret and selection count
// characters.
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/dialog/classic_look.h"
#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/dialog/window_states.h"
#include "platform/core/kernel/charset.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kBorder = 2;   // the sunken bevel
constexpr int kPadding = 2;  // between the bevel and the text
constexpr int kTextLeft = kBorder + kPadding;

struct EditState {
    HFONT font;
    int limit = kDefaultLimit;
    int anchor = 0;  // the selection runs from anchor to caret
    int caret = 0;
    int scroll = 0;  // pixels scrolled off at the left (ES_AUTOHSCROLL only)
    bool focused = false;
    bool selecting = false;  // the mouse is dragging a selection
    bool utf8 = false;       // the text is UTF-8, positions count characters
};

WindowStates<EditState> states;

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }

bool IsPassword(HWND window) { return (StyleOf(window) & ES_PASSWORD) != 0; }

int TextLength(HWND window) { return static_cast<int>(DefWindowProc(window, WM_GETTEXTLENGTH, 0, 0)); }

bool HoldsUtf8(HWND window) {
    const EditState* s = states.Find(window);
    return s != nullptr && s->utf8;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Positions count bytes, or characters in a UTF-8 field.
int PositionsIn(bool utf8, std::string_view text) {
    if (!utf8) return static_cast<int>(text.size());
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// The byte offset of a position.
std::size_t ByteOfPosition(bool utf8, std::string_view text, int position) {
    if (!utf8) return static_cast<std::size_t>(position);
    std::size_t i = 0;
    for (int seen = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        if (seen++ == position) return i;
    }
    return text.size();
}

// A copy of the field's text, or of an edit of it. A password field's copies
// have their whole buffer wiped before it is let go; each copy is made at its
// full size, so it never grows and leaves a stray copy behind.
class FieldText {
public:
    // The field's text as it stands.
    explicit FieldText(HWND window) : wipe_(IsPassword(window)) {
        text_.assign(static_cast<std::size_t>(TextLength(window)) + 1, '\0');
        auto length = DefWindowProc(window, WM_GETTEXT, static_cast<WPARAM>(text_.size()),
                                    reinterpret_cast<LPARAM>(text_.data()));
        text_.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    }
    // old with its bytes from start to end replaced by insert.
    FieldText(const FieldText& old, std::size_t start, std::size_t end, std::string_view insert)
        : wipe_(old.wipe_) {
        const std::string& from = old.text_;
        text_.reserve(from.size() - (end - start) + insert.size());
        text_.append(from, 0, start).append(insert).append(from, end);
    }
    ~FieldText() {
        if (!wipe_) return;
        text_.resize(text_.capacity());
        explicit_bzero(text_.data(), text_.size());
    }
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;

    const std::string& str() const { return text_; }

private:
    std::string text_;
    bool wipe_;
};

// What the field shows of text: the text itself, or one '*' per character.
std::string Shown(HWND window, const std::string& text) {
    if (IsPassword(window)) return std::string(static_cast<std::size_t>(PositionsIn(HoldsUtf8(window), text)), '*');
    return text;
}

// The number of caret positions after the last one.
int Positions(HWND window) {
    if (!HoldsUtf8(window)) return TextLength(window);
    return PositionsIn(true, FieldText(window).str());
}

std::string ShownText(HWND window) { return Shown(window, FieldText(window).str()); }

int SelectionStart(const EditState& s) { return std::min(s.anchor, s.caret); }
int SelectionEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Widths of the shown text's prefixes, measured with the field's font.
class Measure {
public:
    Measure(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
        oldFont_ = SelectObject(dc_, ControlFont(font));
    }
    ~Measure() {
        if (oldFont_) SelectObject(dc_, oldFont_);
        ReleaseDC(window_, dc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    int Width(const std::string& text, int length) const {
        if (length <= 0) return 0;
        return LOWORD(GetTextExtent(dc_, text.c_str(), length));
    }
    int Height() const {
        TEXTMETRIC metrics;
        GetTextMetrics(dc_, &metrics);
        return metrics.tmHeight;
    }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ oldFont_;
};

int VisibleWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.right - client.left - 2 * kTextLeft;
}

// Keeps the caret in view when the field scrolls.
void ScrollToCaret(HWND window, EditState& s) {
    if (!(StyleOf(window) & ES_AUTOHSCROLL)) {
        s.scroll = 0;
        return;
    }
    std::string shown = ShownText(window);
    Measure measure(window, s.font);
    int x = measure.Width(shown, s.caret);
    int visible = VisibleWidth(window);
    if (x - s.scroll > visible) s.scroll = x - visible;
    if (x - s.scroll < 0) s.scroll = x;
}

void Redraw(HWND window) { InvalidateRect(window, nullptr, true); }

void NotifyChange(HWND window) {
    HWND parent = GetParent(window);
    if (!parent) return;
    WORD id = GetWindowWord(window, GWW_ID);
    SendMessage(parent, WM_COMMAND, id, MAKELPARAM(window.Word(), EN_CHANGE));
}

// Whether the field can take changed: within the length limit and, without
// scrolling, the visible width.
bool Fits(HWND window, const EditState& s, const std::string& changed) {
    if (static_cast<int>(changed.size()) > s.limit) return false;
    if (StyleOf(window) & ES_AUTOHSCROLL) return true;
    std::string shown = Shown(window, changed);
    Measure measure(window, s.font);
    return measure.Width(shown, static_cast<int>(shown.size())) <= VisibleWidth(window);
}

// Replaces the selection with insert when the result fits; a refused insert
// beeps. True when the text changed.
bool ReplaceSelection(HWND window, EditState& s, std::string_view insert) {
    FieldText text(window);
    int start = SelectionStart(s), end = SelectionEnd(s);
    FieldText changed(text, ByteOfPosition(s.utf8, text.str(), start), ByteOfPosition(s.utf8, text.str(), end),
                      insert);
    if (!insert.empty() && !Fits(window, s, changed.str())) {
        MessageBeep(0);
        return false;
    }
    if (changed.str() == text.str()) return false;
    DefWindowProc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(changed.str().c_str()));
    s.caret = s.anchor = start + PositionsIn(s.utf8, insert);
    ScrollToCaret(window, s);
    Redraw(window);
    return true;
}

void MoveCaret(HWND window, EditState& s, int to, bool extend) {
    s.caret = std::clamp(to, 0, Positions(window));
    if (!extend) s.anchor = s.caret;
    ScrollToCaret(window, s);
    Redraw(window);
}

bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

void OnKeyDown(HWND window, WPARAM key) {
    EditState* s = states.Find(window);
    if (!s) return;
    int length = Positions(window);
    bool extend = ShiftDown();
    bool hasSelection = s->anchor != s->caret;
    switch (key) {
    case VK_LEFT:
        if (hasSelection && !extend) MoveCaret(window, *s, SelectionStart(*s), false);
        else MoveCaret(window, *s, s->caret - 1, extend);
        break;
    case VK_RIGHT:
        if (hasSelection && !extend) MoveCaret(window, *s, SelectionEnd(*s), false);
        else MoveCaret(window, *s, s->caret + 1, extend);
        break;
    case VK_HOME:
        MoveCaret(window, *s, 0, extend);
        break;
    case VK_END:
        MoveCaret(window, *s, length, extend);
        break;
    case VK_BACK:
    case VK_DELETE:
        if (!hasSelection) {
            if (key == VK_BACK && s->caret == 0) return;
            if (key == VK_DELETE && s->caret == length) return;
            s->anchor = key == VK_BACK ? s->caret - 1 : s->caret + 1;
        }
        if (ReplaceSelection(window, *s, "")) NotifyChange(window);
        break;
    }
}

void OnChar(HWND window, WPARAM code) {
    EditState* s = states.Find(window);
    if (!s) return;
    unsigned char ch = static_cast<unsigned char>(code);
    if (ch < 0x20 || ch == 0x7F) return;  // control characters are not text
    std::string insert = s->utf8 ? Utf8OfCodePoint(CodePointOfWindows1252(ch)) : std::string(1, static_cast<char>(ch));
    if (ReplaceSelection(window, *s, insert)) NotifyChange(window);
    explicit_bzero(insert.data(), insert.size());
}

// A character that Windows-1252 has not: only a UTF-8 field holds it.
void OnUnicodeChar(HWND window, LPARAM codePoint) {
    EditState* s = states.Find(window);
    if (!s) return;
    std::string insert = s->utf8 ? Utf8OfCodePoint(static_cast<char32_t>(codePoint)) : std::string();
    if (insert.empty()) {
        MessageBeep(0);
        return;
    }
    if (ReplaceSelection(window, *s, insert)) NotifyChange(window);
    explicit_bzero(insert.data(), insert.size());
}

// The character boundary nearest to x (client coordinates).
int PositionAt(HWND window, const EditState& s, int x) {
    std::string shown = ShownText(window);
    Measure measure(window, s.font);
    int target = x - kTextLeft + s.scroll;
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i <= static_cast<int>(shown.size()); ++i) {
        int distance = std::abs(measure.Width(shown, i) - target);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void OnSetSel(HWND window, EditState& s, LPARAM lParam) {
    int length = Positions(window);
    WORD start = LOWORD(static_cast<DWORD>(lParam));
    WORD end = HIWORD(static_cast<DWORD>(lParam));
    if (start == 0xFFFF) {
        s.anchor = s.caret;  // no selection
    } else {
        s.anchor = std::min<int>(start, length);
        s.caret = std::min<int>(end, length);
    }
    ScrollToCaret(window, s);
    Redraw(window);
}

void Paint(HWND window, EditState& s) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    bool enabled = IsWindowEnabled(window);
    look::Fill(dc, client, enabled ? look::kFieldBackground : look::kFace);

    std::string shown = ShownText(window);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(s.font));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    int top = (client.bottom - metrics.tmHeight) / 2;
    int left = kTextLeft - s.scroll;
    auto xOf = [&](int index) {
        return left + (index > 0 ? LOWORD(GetTextExtent(dc, shown.c_str(), index)) : 0);
    };
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? look::kText : look::kGrayText);
    TextOut(dc, left, top, shown.c_str(), static_cast<int>(shown.size()));

    if (s.focused) {
        int start = SelectionStart(s), end = SelectionEnd(s);
        if (start != end) {
            int x0 = xOf(start), x1 = xOf(end);
            look::Fill(dc, look::MakeRect(x0, top, x1, top + metrics.tmHeight), look::kSelection);
            SetTextColor(dc, look::kSelectionText);
            TextOut(dc, x0, top, shown.c_str() + start, end - start);
        }
        int x = xOf(s.caret);
        look::Fill(dc, look::MakeRect(x, top, x + 1, top + metrics.tmHeight), look::kText);
    }
    SelectObject(dc, oldFont);
    // The frame last, so that text running past the field never covers it.
    if (StyleOf(window) & WS_BORDER) {
        look::Fill(dc, look::MakeRect(0, 0, kTextLeft, client.bottom),
                   enabled ? look::kFieldBackground : look::kFace);
        look::Fill(dc, look::MakeRect(client.right - kTextLeft, 0, client.right, client.bottom),
                   enabled ? look::kFieldBackground : look::kFace);
        look::Frame(dc, client, look::kWindowFrame);
    }
    EndPaint(window, &paint);
}

}  // namespace

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = states.Find(window);
    switch (message) {
    case WM_CREATE:
        states.Create(window);
        return 0;
    case WM_NCDESTROY:
        states.Erase(window);
        break;
    case WM_PAINT:
        if (!s) break;
        Paint(window, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        if (s) s->font = HFONT::FromWord(wParam);
        if (lParam) Redraw(window);
        return 0;
    case WM_GETFONT:
        return s ? s->font.Word() : 0;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        if (s) {
            s->anchor = s->caret = 0;
            s->scroll = 0;
        }
        Redraw(window);
        NotifyChange(window);
        return result;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        if (s) s->focused = true;
        Redraw(window);
        NoteControlFocus(window);
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            s->focused = false;
            s->selecting = false;
        }
        Redraw(window);
        NoteControlFocus(window);
        return 0;
    case WM_ENABLE:
        Redraw(window);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, wParam);
        return 0;
    case WM_CHAR:
        OnChar(window, wParam);
        return 0;
    case WM_UNICHAR:
        OnUnicodeChar(window, lParam);
        return 0;
    case EM_HOSTSETUTF8:
        if (!s || !IsPassword(window)) return 0;
        s->utf8 = wParam != 0;
        SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!s) break;
        if (GetFocus() != window) SetFocus(window);
        if ((s = states.Find(window)) == nullptr) return 0;
        MoveCaret(window, *s, PositionAt(window, *s, static_cast<std::int16_t>(LOWORD(lParam))),
                  false);
        s->selecting = true;
        SetCapture(window);
        return 0;
    case WM_MOUSEMOVE:
        if (s && s->selecting)
            MoveCaret(window, *s,
                      PositionAt(window, *s, static_cast<std::int16_t>(LOWORD(lParam))), true);
        return 0;
    case WM_LBUTTONUP:
        if (s && s->selecting) {
            s->selecting = false;
            ReleaseCapture();
        }
        return 0;
    case EM_SETSEL:
        if (s) OnSetSel(window, *s, lParam);
        return 0;
    case EM_LIMITTEXT:
        if (s) s->limit = wParam == 0 ? kDefaultLimit : wParam;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void ResetEditControls() { states.Clear(); }

}  // namespace platform
