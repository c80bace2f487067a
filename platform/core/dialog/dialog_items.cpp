// A dialog's controls by id: their handles, texts, numbers and check marks.
#include <cstdio>
#include <string>

#include "platform/user.h"

namespace {

// Reads a number as the platform does: leading blanks, an optional minus sign
// (signed only), then decimal digits up to the first other character. No
// digits, or a value outside the 16-bit range, reads as 0, not translated.
UINT ParseDialogInt(const std::string& text, bool isSigned, bool* translated) {
    *translated = false;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // In an unsigned read the minus stays where it is, so the digit loop ends at once and the text
    // counts as not translated.
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    long value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps long input from overflowing value. The largest it can reach is 65536
        // * 10 + 9, and whatever passes 65536 fails the range check with either sign.
        if (value > 65536) break;  // out of range whatever follows
    }
    if (!digits) return 0;
    if (negative) value = -value;
    long low = isSigned ? -32768 : 0, high = isSigned ? 32767 : 65535;
    if (value < low || value > high) return 0;
    *translated = true;
    // A negative number wraps: -1 comes back as a UINT with every bit set.
    return static_cast<UINT>(value);
}

}  // namespace

HWND GetDlgItem(HWND dialog, int id) {
    // Ids are compared as words, so -1 finds a control whose id is stored as 0xFFFF. Among
    // duplicates the first in window order wins, and only direct children are searched.
    WORD wanted = static_cast<WORD>(id);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowWord(c, GWW_ID) == wanted) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    if (!IsWindow(control)) return 0;
    // The word is read as signed, so 0xFFFF comes back as -1.
    return static_cast<std::int16_t>(GetWindowWord(control, GWW_ID));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, which a control may also answer itself; callers that must tell
    // the two apart look the control up first.
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    SendDlgItemMessage(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    // Emptied first, so that a missing control leaves an empty string and no old bytes.
    buffer[0] = '\0';
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    return static_cast<int>(SendDlgItemMessage(dialog, id, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                               reinterpret_cast<LPARAM>(buffer)));
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[8];
    // The signed form takes the low 16 bits: 65535 is written as "-1". The longest such text,
    // "-32768", fits the buffer with its null.
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<std::int16_t>(value));
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char buffer[64];
    int length = GetDlgItemText(dialog, id, buffer, sizeof buffer);
    bool ok = false;
    UINT value = 0;
    if (GetDlgItem(dialog, id)) value = ParseDialogInt(std::string(buffer, length), isSigned, &ok);
    // Without translated the caller cannot tell a real 0 from a failed read.
    if (translated) *translated = ok;
    return value;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    // The result says whether the control exists, not what it did with the message.
    if (!GetDlgItem(dialog, id)) return false;
    SendDlgItemMessage(dialog, id, BM_SETCHECK, static_cast<WPARAM>(check), 0);
    return true;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
