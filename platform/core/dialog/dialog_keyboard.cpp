// The dialog's keyboard: IsDialogMessage (Tab and Shift+Tab over the tab
// stops, arrows within a group, Enter for the default button, Esc for Cancel,
// mnemonics), GetNextDlgTabItem, and the default push button that follows
// the focus.
#include <string>
#include <vector>

#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace platform {
namespace {

// Turns keyboard messages into focus moves, button clicks and commands for a dialog.
// IsDialogMessage is the way in: it offers key presses to HandleKeyDown and characters to
// DoMnemonic, and dispatches whatever they leave. Both paths consult the WM_GETDLGCODE answers of
// controls, which is how a focused control keeps keys for itself. Moves go through SetDialogFocus;
// controls report focus changes back through NoteControlFocus, and UpdateDefaultButton then
// restyles the push buttons.
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }

// Style bits, not the ancestors' state: a dialog not shown yet still has
// its tab order.
bool CanTakeFocus(HWND control) {
    DWORD style = StyleOf(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> ControlsOf(HWND dialog) {
    // An open dialog uses its recorded template order, any other window its child order. The list
    // is returned by value, so messages sent while walking it cannot change it underfoot.
    if (DialogRecord* record = FindDialog(dialog)) return record->controls;
    std::vector<HWND> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        controls.push_back(c);
    return controls;
}

int IndexOf(const std::vector<HWND>& controls, HWND control) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == control) return static_cast<int>(i);
    return -1;
}

LRESULT DialogCodeOf(HWND control, MSG* msg) {
    if (!control) return 0;
    // With a message the control can answer for that very key; with nullptr it is asked about its
    // nature in general.
    return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                       reinterpret_cast<LPARAM>(msg));
}

HWND FocusIn(HWND dialog) {
    HWND focus = GetFocus();
    // Focus on the dialog window itself counts as no focused control.
    return focus && focus != dialog && IsWithin(dialog, focus) ? focus : HWND();
}

// The next control of control's group (WS_GROUP starts one), wrapping within it.
HWND NextInGroup(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> controls = ControlsOf(dialog);
    int n = static_cast<int>(controls.size());
    int at = IndexOf(controls, control);
    if (at < 0) return nullptr;
    // The group runs from the nearest WS_GROUP at or before the control, or the first control, up
    // to the next WS_GROUP, which is left out.
    int start = at;
    while (start > 0 && !(StyleOf(controls[start]) & WS_GROUP)) --start;
    int end = at + 1;
    while (end < n && !(StyleOf(controls[end]) & WS_GROUP)) ++end;
    int size = end - start;
    for (int step = 1; step < size; ++step) {
        // Stepping back adds size - step, which keeps the remainder from going negative. In a
        // group at indexes 2 to 5, going back from 2 gives 2 + (0 + 3) % 4 = 5. The loop ends
        // before the control itself comes round, so a group of one yields nullptr.
        int i = start + ((at - start) + (previous ? size - step : step)) % size;
        HWND c = controls[i];
        if (CanTakeFocus(c) && !(DialogCodeOf(c, nullptr) & DLGC_STATIC)) return c;
    }
    return nullptr;
}

// The first letter after a single "&", upper-cased; 0 when there is none.
unsigned char MnemonicOf(const std::string& text) {
    // The loop ends before the last character, so a trailing "&" is no mnemonic. In "A&&B&C" the
    // pair is skipped and the answer is 'C'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        char letter[2] = {text[i + 1], '\0'};
        AnsiUpper(letter);
        return static_cast<unsigned char>(letter[0]);
    }
    return 0;
}

std::string WindowTextOf(HWND window) {
    int length = GetWindowTextLength(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowText(window, text.data(), length + 1)));
    return text;
}

// A label's mnemonic moves the focus to the control after it; a push button
// is clicked; any other button takes the focus and is clicked.
bool DoMnemonic(HWND dialog, unsigned char key) {
    char letter[2] = {static_cast<char>(key), '\0'};
    AnsiUpper(letter);
    unsigned char wanted = static_cast<unsigned char>(letter[0]);
    std::vector<HWND> controls = ControlsOf(dialog);
    int n = static_cast<int>(controls.size());
    int from = IndexOf(controls, FocusIn(dialog));
    for (int step = 1; step <= n; ++step) {
        // The search starts after the focused control and reaches it last, so controls sharing a
        // letter take turns. With five controls and the focus at 3 the order is 4, 0, 1, 2, 3;
        // without focus it is 0 to 4.
        HWND c = controls[((from < 0 ? -1 : from) + step + n) % n];
        if (!CanTakeFocus(c)) continue;
        LRESULT code = DialogCodeOf(c, nullptr);
        if (code & DLGC_HASSETSEL) continue;  // an edit field's text is no label
        if ((code & DLGC_STATIC) && (StyleOf(c) & SS_NOPREFIX)) continue;
        if (MnemonicOf(WindowTextOf(c)) != wanted) continue;
        if (code & DLGC_STATIC) {
            HWND next = GetNextDlgTabItem(dialog, c, false);
            if (next) SetDialogFocus(dialog, next);
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            ClickButton(c);
        } else {
            SetDialogFocus(dialog, c);
            ClickButton(c);
        }
        return true;
    }
    return false;
}

void PressDefault(HWND dialog) {
    HWND focus = FocusIn(dialog);
    int id;
    // A focused push button is pressed in preference to the dialog's default id; IDOK stands in
    // when there is no default id.
    if (focus && IsPushButton(focus)) {
        id = GetDlgCtrlID(focus);
    } else {
        LRESULT defaultId = SendMessage(dialog, DM_GETDEFID, 0, 0);
        id = defaultId ? static_cast<int>(defaultId) : IDOK;
    }
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;  // a disabled default does nothing
    // The command is sent even when no control has this id, so a dialog without an OK button still
    // hears Enter.
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button.Word(), BN_CLICKED));
}

void PressCancel(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    // As with Enter, a disabled button blocks the command, but a missing one does not.
    if (cancel && !IsWindowEnabled(cancel)) return;
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.Word(), BN_CLICKED));
}

// GetKeyState sets the top bit of its signed result while the key is down, hence the test for a
// negative value.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

// True when the key was the dialog's.
bool HandleKeyDown(HWND dialog, MSG* msg) {
    HWND focus = FocusIn(dialog);
    LRESULT code = DialogCodeOf(focus, msg);
    // Tested before the switch, so such a control receives even Enter and Esc.
    if (code & DLGC_WANTALLKEYS) return false;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        if (HWND next = GetNextDlgTabItem(dialog, focus, ShiftDown())) SetDialogFocus(dialog, next);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        if (focus) {
            bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            if (HWND next = NextInGroup(dialog, focus, previous)) SetDialogFocus(dialog, next);
        }
        // The arrow is used up even when there is nowhere to move.
        return true;
    case VK_RETURN:
        PressDefault(dialog);
        return true;
    case VK_ESCAPE:
        PressCancel(dialog);
        return true;
    }
    return false;
}

}  // namespace

void SetDialogFocus(HWND dialog, HWND control) {
    // Recorded before SetFocus, because that call sends messages whose handlers may already look
    // at the record.
    if (DialogRecord* record = FindDialog(dialog)) record->savedFocus = control;
    SetFocus(control);
    // An edit field cuts the end 0xFFFF down to its length: five characters give a selection from
    // 0 to 5.
    if (DialogCodeOf(control, nullptr) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void UpdateDefaultButton(DialogRecord& record) {
    HWND focus = FocusIn(record.window);
    bool focusOnPushButton = focus && IsPushButton(focus);
    for (HWND c : record.controls) {
        if (!IsPushButton(c)) continue;
        // While a push button has the focus it alone is the default; otherwise the button with
        // defaultId is.
        bool isDefault = focusOnPushButton ? c == focus : GetDlgCtrlID(c) == record.defaultId;
        DWORD type = StyleOf(c) & kControlTypeMask;
        DWORD wanted = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Only buttons whose type really changes get the message, which spares the others a
        // redraw.
        if (type != wanted) SendMessage(c, BM_SETSTYLE, static_cast<WPARAM>(wanted), 1);
    }
}

void NoteControlFocus(HWND control) {
    if (DialogRecord* record = DialogOf(control)) UpdateDefaultButton(*record);
}

}  // namespace platform

using namespace platform;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = ControlsOf(dialog);
    int n = static_cast<int>(controls.size());
    int at = IndexOf(controls, control);
    // A control not in the list starts the search just outside it, so the first one tried is the
    // last control going back or the first going forward.
    if (at < 0) at = previous ? n : -1;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added: going back from 0
        // among 4 gives -1, then 3.
        int i = ((previous ? at - step : at + step) % n + n) % n;
        HWND c = controls[i];
        if ((StyleOf(c) & WS_TABSTOP) && CanTakeFocus(c)) return c;
    }
    // With no tab stop to go to, the caller gets back the control it passed in, which may be null.
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    // False leaves the message to the caller. After true the caller must not dispatch it again,
    // since it was either used up or dispatched here.
    if (!msg || !dialog || !msg->hwnd || !IsWithin(dialog, msg->hwnd)) return false;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (HandleKeyDown(dialog, msg)) return true;
        break;
    case WM_CHAR:
        // A plain letter is a mnemonic unless the focus takes characters.
        if (!(DialogCodeOf(FocusIn(dialog), msg) & DLGC_WANTCHARS) &&
            DoMnemonic(dialog, static_cast<unsigned char>(msg->wParam)))
            return true;
        break;
    case WM_SYSCHAR:
        // Unlike WM_CHAR this does not ask the focused control, so Alt with a letter works from
        // within an edit field too.
        if (DoMnemonic(dialog, static_cast<unsigned char>(msg->wParam))) return true;
        break;
    }
    // A key used up above never gets here, so no character message is made from it.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}
