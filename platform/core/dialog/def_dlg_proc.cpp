// DefDlgProc, the dialog class's window procedure: the dialog procedure sees
// every message first; what it leaves (answers false) gets the platform's
// default dialog handling here.
#include "platform/core/dialog/classic_look.h"
#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_frame.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/dialog/system_menu.h"
#include "platform/core/user/user_internal.h"
#include "platform/user.h"

namespace platform {
namespace {

// The dialog itself is ruled out separately, because IsWithin counts a window as within itself.
bool IsUsable(HWND dialog, HWND control) {
    return control && control != dialog && IsWindow(control) && IsWithin(dialog, control);
}

// On activation the focus returns to where it was, else to the first tab stop.
void RestoreFocus(HWND dialog, DialogRecord& record) {
    HWND target = record.savedFocus;
    // The saved control may have been destroyed or disabled while the dialog was inactive.
    if (!IsUsable(dialog, target) || !IsWindowEnabled(target)) {
        HWND focus = GetFocus();
        target = IsUsable(dialog, focus) ? focus : GetNextDlgTabItem(dialog, nullptr, false);
    }
    if (target && GetFocus() != target) SetFocus(target);
}

void OnActivate(HWND dialog, DialogRecord& record, bool active) {
    if (active) {
        RestoreFocus(dialog, record);
        return;
    }
    HWND focus = GetFocus();
    // When the focus has already left the dialog, the earlier saved control is kept.
    if (IsUsable(dialog, focus)) record.savedFocus = focus;
}

// Closing acts as a click on the cancel button, so a disabled one blocks it. Without such a button
// IDCANCEL is still posted, with an empty handle. Posting lets the current message finish before
// the dialog procedure sees the command.
void OnClose(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return;
    PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.Word(), BN_CLICKED));
}

void OnNextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target;
    // lParam decides what wParam means: a control's handle when lParam is nonzero, otherwise a
    // direction, where nonzero goes to the previous tab stop.
    if (lParam) {
        target = HWND::FromWord(wParam);
    } else {
        HWND focus = GetFocus();
        target = GetNextDlgTabItem(dialog, IsUsable(dialog, focus) ? focus : HWND(), wParam != 0);
    }
    if (IsUsable(dialog, target)) SetDialogFocus(dialog, target);
}

void SetDefaultId(DialogRecord& record, int id) {
    // The id is stored first, since UpdateDefaultButton is given only the record to work from.
    record.defaultId = id;
    UpdateDefaultButton(record);
}

}  // namespace
}  // namespace platform

using namespace platform;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* record = FindDialog(dialog);
    if (record && record->proc) {
        // A message the procedure handled answers 0, WM_INITDIALOG excepted:
        // so a dialog keeps the activation by handling WM_NCACTIVATE itself.
        if (BOOL handled = record->proc(dialog, message, wParam, lParam))
            return message == WM_INITDIALOG ? handled : 0;
        record = FindDialog(dialog);  // the procedure may have ended or destroyed it
    }
    switch (message) {
    case WM_CLOSE:
        OnClose(dialog);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (!IsCloseDisabled(dialog)) SendMessage(dialog, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case DM_GETDEFID:
        return record ? record->defaultId : 0;
    case DM_SETDEFID:
        if (record) SetDefaultId(*record, wParam);
        return 1;
    case WM_NEXTDLGCTL:
        OnNextControl(dialog, wParam, lParam);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(dialog, &client);
        look::Fill(HDC::FromWord(wParam), client, look::kFace);
        return 1;
    }
    case WM_ACTIVATE:
        if (record) OnActivate(dialog, *record, wParam != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS:
        if (record) RestoreFocus(dialog, *record);
        return 0;
    case WM_LBUTTONDOWN:
        if (record) record->menuBoxPressed = InCaptionMenuBox(dialog, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (record && record->menuBoxPressed) {
            record->menuBoxPressed = false;
            if (InCaptionMenuBox(dialog, lParam)) SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_NCDESTROY:
        ForgetDialog(dialog);
        break;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}
