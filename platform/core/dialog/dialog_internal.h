// The dialog manager, file by file:
//   dialog_box        DialogBox, the modal loop, EndDialog
//   def_dlg_proc      DefDlgProc, the dialog class's default handling
//   dialog_keyboard   IsDialogMessage: tab order, mnemonics, the default button
//   dialog_items      GetDlgItem and the other calls by control id
//   dialog_classes    the dialog and control classes, registered on first use
//   static_control, edit_control, button_control   the controls
//   classic_look      the colours and bevels everything is drawn with
//   dialog_frame      frame and caption bar of dialogs above the saver
//   system_menu       GetSystemMenu, EnableMenuItem, GetMenuState
//   message_box       MessageBox, a dialog built for its text
//   dialog_reset      a fresh start for all of the above
// Start reading at DialogBoxParam in dialog_box.cpp.
//
// This header is what those files share: the record of each open dialog,
// the class names, and focus handling.
#pragma once

#include <vector>

#include "platform/module.h"
#include "platform/types.h"

namespace platform {

constexpr const char* kDialogClass = "Dialog";
constexpr const char* kStaticClass = "STATIC";
constexpr const char* kEditClass = "EDIT";
constexpr const char* kButtonClass = "BUTTON";

// Control styles beyond the public ones.
constexpr DWORD SS_NOPREFIX = 0x80;   // draw "&" as it stands
constexpr DWORD kControlTypeMask = 0x0F;

struct DialogRecord {
    HWND window;
    DLGPROC proc = nullptr;
    HFONT font;
    std::vector<HWND> controls;  // in template order
    int defaultId = 0;           // 0: none
    HWND savedFocus;             // restored when the dialog is activated again
    bool ended = false;
    int result = 0;
    bool menuBoxPressed = false;  // a press began on the caption's control-menu box
};

// Registers the dialog class and the control classes when they are missing.
// False when they cannot be registered.
bool EnsureDialogClasses();

// The record of an open dialog; nullptr for any other window.
DialogRecord* FindDialog(HWND window);
// The dialog that control belongs to, nullptr when it is in none.
DialogRecord* DialogOf(HWND control);
// True when window is dialog or a descendant of it.
bool IsWithin(HWND dialog, HWND window);

// Makes a dialog from a template and runs it modally until EndDialog: the
// owner is disabled meanwhile, and enabled and activated again before the
// dialog is destroyed. -1 when the dialog cannot be made; quitResult when a
// WM_QUIT ends the loop (the quit is posted again for the loop outside).
int RunDialogTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner,
                      DLGPROC proc, LPARAM param, int quitResult);
// Drops the record of a dialog being destroyed, with its font and its copy of
// the system menu.
void ForgetDialog(HWND dialog);

// Moves the focus as the keyboard does: an edit field gets its whole text
// selected.
void SetDialogFocus(HWND dialog, HWND control);
// Called by the controls when they gain or lose the focus, so that the default
// push button can follow the focus.
void NoteControlFocus(HWND control);
// The default push button, restyled after a change of the default id or of
// the focus.
void UpdateDefaultButton(DialogRecord& dialog);

// Within the part: each file's own fresh start.
void ResetDialogRecords();
void ResetDialogClasses();
void ResetSystemMenus();
void ResetStaticControls();
void ResetEditControls();
void ResetButtonControls();

// Forgets every dialog record, control state and system-menu copy, and the
// classes' registration. Part of ResetCore, before the windows are forgotten.
void ResetDialogs();

}  // namespace platform
