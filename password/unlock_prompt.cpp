// The unlock prompt and the wrong-password notice. Both keep the activation
// while they are open, so the user leaves them only through their buttons.
#include <string.h>

#include <algorithm>
#include <cstdint>

#include "password/lock_settings.h"
#include "password/login_lock.h"
#include "password/password_encoding.h"
#include "password/password_state.h"
#include "password/retry_delay.h"
#include "password/unlock_prompt.h"
#include "platform/login.h"
#include "state/saver_state.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "state/shared_strings.h"

namespace {

void SetIcon(HWND dialog, WORD systemIcon) {
    HICON icon = LoadIcon(nullptr, systemIcon);
    SendDlgItemMessage(dialog, IDC_PASSWORD_ICON, STM_SETICON, icon.Word(), 0);
}

// Keeps the size; every halving is on signed 16-bit values. A prompt larger
// than the screen keeps its caption and its top-left corner on it, at the
// screen's corner, rather than hanging off its top and left.
void CentreOnScreen(HWND dialog) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    auto half = [](int value) { return static_cast<std::int16_t>(static_cast<std::int16_t>(value) / 2); };
    int left = std::max(0, half(GetSystemMetrics(SM_CXSCREEN)) + half(rect.left - rect.right));
    int top = std::max(0, half(GetSystemMetrics(SM_CYSCREEN)) + half(rect.top - rect.bottom));
    MoveWindow(dialog, left, top, rect.right - rect.left, rect.bottom - rect.top, false);
}

BOOL OpenPrompt(HWND dialog) {
    SetIcon(dialog, IDI_EXCLAMATION);
    SetWindowText(dialog, DISPLAY_NAME);
    // the login lock's text may make the prompt taller: it is centred after
    if (LoginLockChosen()) OpenLoginPrompt(dialog);
    CentreOnScreen(dialog);
    const WPARAM limit = LoginLockChosen() ? LOGIN_PASSWORD_MAX_BYTES : MAX_PASSWORD_LEN;
    PostMessage(GetDlgItem(dialog, IDC_PASSWORD_FIELD), EM_LIMITTEXT, limit, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(dialog, false), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    return 1;
}

bool TypedPasswordIsRight(HWND dialog) {
    char typed[MAX_PASSWORD_LEN + 1];
    char stored[MAX_PASSWORD_LEN + 1];
    GetDlgItemText(dialog, IDC_PASSWORD_FIELD, typed, sizeof typed);
    ReadStoredPassword(stored, sizeof stored);
    EncodePassword(typed);
    bool right = EncodedPasswordsMatch(stored, typed);
    explicit_bzero(typed, sizeof typed);
    explicit_bzero(stored, sizeof stored);
    return right;
}

}  // namespace

void ShowWrongPasswordNotice(HWND prompt) {
    noticeOpen = 1;
    HINSTANCE instance = HINSTANCE::FromWord(GetWindowWord(prompt, GWW_HINSTANCE));
    noticeProc = MakeProcInstance(DLGINVALIDPASSWORD, instance);
    if (noticeProc) {
        DialogBox(instance, IDD_INVALID_PASSWORD, prompt, noticeProc);
        FreeProcInstance(noticeProc);
        noticeProc = nullptr;
    }
    noticeOpen = 0;
}

namespace {

BOOL CancelPrompt(HWND dialog) {
    GetSystemMenu(dialog, true);
    EndDialog(dialog, 0);
    return 0;
}

BOOL PromptCommand(HWND dialog, WPARAM id) {
    // while the login password is being checked, the prompt takes nothing
    if (loginCheckRunning) return 1;
    switch (id) {
    case IDOK:
        if (LoginLockChosen()) {
            StartLoginCheck(dialog);
            return 1;
        }
        if (TypedPasswordIsRight(dialog)) {
            EndDialog(dialog, 1);
            return 1;
        }
        RecordWrongAttempt();
        ShowWrongPasswordNotice(dialog);
        return CancelPrompt(dialog);
    case IDCANCEL:
        return CancelPrompt(dialog);
    default:
        return 0;
    }
}

BOOL PromptSysCommand(WPARAM command) {
    switch (command) {
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
        return noticeOpen == 0;
    case SC_CLOSE:
    case SC_TASKLIST:
    case SC_HOTKEY:
        return 1;
    default:
        return 0;
    }
}

BOOL NoticeSysCommand(WPARAM command) {
    switch (command) {
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_TASKLIST:
    case SC_HOTKEY:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OpenPrompt(dialog);
    case WM_COMMAND:
        return PromptCommand(dialog, wParam);
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // losing the activation is refused, except to the notice or the box
        // of PAM's messages
        return wParam == 0 && noticeOpen == 0 && loginBoxOpen == 0;
    case WM_SYSCOMMAND:
        return PromptSysCommand(wParam);
    default:
        return LoginLockChosen() ? LoginPromptMessage(dialog, message, wParam) : 0;
    }
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        noticeClosing = 0;
        SetIcon(dialog, IDI_HAND);
        if (LoginLockChosen()) OpenLoginNotice(dialog);
        // over the saver itself (the wait carried over a module's restart),
        // where the prompt would be
        if (GetWindow(dialog, GW_OWNER) == saverWindow) CentreOnScreen(dialog);
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetWindowText(dialog, DISPLAY_NAME);
        return 1;
    case WM_COMMAND:
        // Enter, Escape, a click and its close all wait for the retry delay
        if (!RetryAllowed()) return 1;
        noticeClosing = 1;
        EndDialog(dialog, 1);
        return 1;
    case WM_NCACTIVATE:
        return wParam == 0 && noticeClosing == 0;
    case WM_SYSCOMMAND:
        return NoticeSysCommand(wParam);
    default:
        return 0;
    }
}
