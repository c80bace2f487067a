// DialogBox: a dialog made from its template and run modally in a nested
// message loop, and EndDialog, which ends that loop.
//
// The loop hands every message to the message-filter hooks first (code
// MSGF_DIALOGBOX); what no hook consumes goes to IsDialogMessage when it is
// for the dialog, and is translated and dispatched otherwise, so the other
// windows (and their timers) go on working behind the dialog. A WM_QUIT ends
// the loop with the caller's quit result and is posted again for the loop
// outside.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/dialog/system_menu.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/kernel/no_throw.h"
#include "platform/core/user/user_internal.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace platform {
namespace {

std::map<WORD, std::unique_ptr<DialogRecord>> records;


// Dialog units to pixels, by the dialog font's average character size.
struct DialogUnits {
    int charWidth = 1;
    int charHeight = 1;
    int X(int units) const { return units * charWidth / 4; }
    int Y(int units) const { return units * charHeight / 8; }
};

DialogUnits MeasureDialogFont(HFONT font) {
    DialogUnits units;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC metrics;
    if (GetTextMetrics(dc, &metrics)) {
        units.charWidth = std::max(1, metrics.tmAveCharWidth);
        units.charHeight = std::max(1, metrics.tmHeight);
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return units;
}

HFONT CreateDialogFont(const DialogTemplate& dialogTemplate) {
    FontSpec spec = DefaultFontSpec();
    if (dialogTemplate.fontName && dialogTemplate.fontName[0] != '\0') {
        spec.face = dialogTemplate.fontName;
        if (dialogTemplate.pointSize > 0) spec.pointSize = dialogTemplate.pointSize;
    }
    return CreateFontObject(spec);
}

// Places the dialog so that its client area has the template's position and
// size, keeping the whole window on the screen.
void PlaceDialog(HWND dialog, HWND owner, const DialogTemplate& t, const DialogUnits& units) {
    POINT origin;
    if (owner) ClientToScreen(owner, &origin);
    int clientWidth = units.X(t.cx), clientHeight = units.Y(t.cy);
    int x = origin.x + units.X(t.x), y = origin.y + units.Y(t.y);

    RECT outer, client;
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &client);
    POINT clientOrigin;
    ClientToScreen(dialog, &clientOrigin);
    int frameLeft = clientOrigin.x - outer.left, frameTop = clientOrigin.y - outer.top;
    int frameRight = (outer.right - outer.left) - frameLeft - client.right;
    int frameBottom = (outer.bottom - outer.top) - frameTop - client.bottom;

    int width = clientWidth + frameLeft + frameRight;
    int height = clientHeight + frameTop + frameBottom;
    int left = x - frameLeft, top = y - frameTop;
    left = std::max(0, std::min(left, GetSystemMetrics(SM_CXSCREEN) - width));
    top = std::max(0, std::min(top, GetSystemMetrics(SM_CYSCREEN) - height));
    MoveWindow(dialog, left, top, width, height, false);
}

bool CreateControls(DialogRecord& record, const DialogTemplate& t, HINSTANCE instance,
                    const DialogUnits& units) {
    for (std::size_t i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        HWND control = CreateWindowEx(0, item.className, item.text ? item.text : "",
                                      item.style | WS_CHILD, units.X(item.x), units.Y(item.y),
                                      units.X(item.cx), units.Y(item.cy), record.window,
                                      HMENU::FromWord(static_cast<WORD>(item.id)), instance, 0);
        if (!control) return false;
        SendMessage(control, WM_SETFONT, record.font.Word(), 0);
        record.controls.push_back(control);
        bool isButton = item.className && lstrcmpi(item.className, kButtonClass) == 0;
        if (record.defaultId == 0 && isButton && (item.style & kControlTypeMask) == BS_DEFPUSHBUTTON)
            record.defaultId = item.id;
    }
    return true;
}

// The window, its controls, WM_INITDIALOG and the first focus, then shown:
// a modal dialog is shown whether or not its template asks for it. Empty on
// failure.
HWND CreateDialogFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner,
                              DLGPROC proc, LPARAM param) {
    if (!proc || !EnsureDialogClasses()) return nullptr;
    HFONT font = CreateDialogFont(t);
    DialogUnits units = MeasureDialogFont(font ? font : HFONT(GetStockObject(ANSI_VAR_FONT)));

    DWORD style = t.style & ~(WS_VISIBLE | WS_CHILD);
    DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    HWND dialog = CreateWindowEx(exStyle, kDialogClass, t.caption ? t.caption : "", style, 0, 0,
                                 units.X(t.cx), units.Y(t.cy), owner, nullptr, instance, 0);
    if (!dialog) {
        if (font) DeleteObject(font);
        return nullptr;
    }
    auto record = std::make_unique<DialogRecord>();
    record->window = dialog;
    record->font = font;
    DialogRecord& r = *record;
    records[dialog.Word()] = std::move(record);

    PlaceDialog(dialog, owner, t, units);
    if (!CreateControls(r, t, instance, units)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    r.proc = proc;
    SendMessage(dialog, WM_SETFONT, font.Word(), 0);
    HWND first = GetNextDlgTabItem(dialog, nullptr, false);
    if (SendMessage(dialog, WM_INITDIALOG, first.Word(), param) && IsWindow(dialog) && first)
        SetDialogFocus(dialog, first);
    if (!IsWindow(dialog)) return nullptr;
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    if (IsWindowVisible(dialog) && GetActiveWindow() != dialog) SetActiveWindow(dialog);
    return dialog;
}

int RunModalDialog(HWND dialog, int quitResult) {
    int result = quitResult;
    for (;;) {
        DialogRecord* record = FindDialog(dialog);
        if (!record) break;  // destroyed from outside: nothing to give back
        if (record->ended) {
            result = record->result;
            break;
        }
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(msg.wParam);
            break;
        }
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return result;
}

}  // namespace

DialogRecord* FindDialog(HWND window) {
    auto it = records.find(window.Word());
    if (it == records.end() || !IsWindow(window)) return nullptr;
    return it->second.get();
}

DialogRecord* DialogOf(HWND control) {
    for (HWND w = GetParent(control); w; w = GetParent(w))
        if (DialogRecord* record = FindDialog(w)) return record;
    return nullptr;
}

bool IsWithin(HWND dialog, HWND window) {
    for (HWND w = window; w; w = GetParent(w))
        if (w == dialog) return true;
    return false;
}

void ForgetDialog(HWND dialog) {
    auto it = records.find(dialog.Word());
    if (it == records.end()) return;
    HFONT font = it->second->font;
    records.erase(it);
    if (font) DeleteObject(font);
    ForgetSystemMenu(dialog);
}

int RunDialogTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                      LPARAM param, int quitResult) {
    if (owner) owner = TopLevelOf(owner);
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, false);
    HWND dialog = CreateDialogFromTemplate(t, instance, owner, proc, param);
    int result = dialog ? RunModalDialog(dialog, quitResult) : -1;
    if (ownerWasEnabled) EnableWindow(owner, true);
    if (dialog && IsWindow(dialog)) {
        bool wasActive = GetActiveWindow() == dialog;
        ShowWindow(dialog, SW_HIDE);
        if (owner && (wasActive || !GetActiveWindow())) SetActiveWindow(owner);
        DestroyWindow(dialog);
    }
    return result;
}

void ResetDialogRecords() { records.clear(); }

}  // namespace platform

using namespace platform;

int DialogBoxParam(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC proc, LPARAM param) {
    if (ShouldFail(Fault::DialogBox)) return -1;
    const DialogTemplate* t = FindDialogTemplate(instance, templateId);
    if (!t) return -1;
    // A loop ended by WM_QUIT gives 0, as a dialog closed without a choice;
    // one that could not be made, for want of memory too, gives -1.
    return FailureOnException(-1, [&] { return RunDialogTemplate(*t, instance, owner, proc, param, 0); });
}

int DialogBox(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateId, owner, proc, 0);
}

BOOL EndDialog(HWND dialog, int result) {
    DialogRecord* record = FindDialog(dialog);
    if (!record) return false;
    record->ended = true;
    record->result = result;
    // Wakes the loop, should the dialog be ended from outside a message.
    PostMessage(dialog, WM_NULL, 0, 0);
    return true;
}
