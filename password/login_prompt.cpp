// The unlock prompt of the login lock. OK hands the typed text, UTF-8, to a
// check in another process and leaves the prompt open, its field and
// buttons disabled, until the answer comes; the colony goes on meanwhile.
// Only the answer "right" ends the prompt with 1; a wrong password gets the
// wrong-password notice and the wait after it, and any other answer the same
// notice and wait, the notice saying what went wrong; the prompt then ends
// with 0.
#include <string.h>

#include <ctime>
#include <string>

#include "password/login_lock.h"
#include "password/login_prompt_layout.h"
#include "password/password_state.h"
#include "password/retry_delay.h"
#include "password/unlock_prompt.h"
#include "platform/constants.h"
#include "platform/host.h"
#include "platform/login.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "state/shared_strings.h"

namespace {

// The prompt's own timers.
constexpr UINT TIME_LIMIT_TIMER = 1;
constexpr UINT STATUS_TIMER = 2;
// Caps Lock is looked at this often while the prompt is open.
constexpr UINT STATUS_INTERVAL_MS = 250;
constexpr int STATUS_LINE_ID = 110;

HWND DescriptionOf(HWND dialog) { return GetDlgItem(dialog, IDC_STATIC); }

// The description draws "&" as the mark of an underlined letter; a name
// shows as it stands.
std::string EscapeAmpersands(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return escaped;
}

std::string LockedSinceText() {
    const std::time_t since = static_cast<std::time_t>(lockedSince);
    std::tm local{};
    char clock[16] = "";
    if (localtime_r(&since, &local) != nullptr) std::strftime(clock, sizeof clock, "%H:%M", &local);
    std::string user = EscapeAmpersands(HostLoginUserName());
    if (user.empty()) user = "this user";
    return "Locked by " + user + " since " + clock + ".\n\nType the login password of " + user +
           " to unlock the screen.";
}

// A line across the dialog below its buttons, in the dialog's font.
HWND CreateStatusLine(HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND description = DescriptionOf(dialog);
    if (!ok || !description) return HWND();
    RECT button, text, client;
    GetWindowRect(ok, &button);
    GetWindowRect(description, &text);
    GetClientRect(dialog, &client);
    POINT topLeft{text.left, button.bottom};
    ScreenToClient(dialog, &topLeft);
    const int gap = (button.bottom - button.top) / 4;
    const int height = client.bottom - topLeft.y - gap;
    HINSTANCE instance = HINSTANCE::FromWord(GetWindowWord(dialog, GWW_HINSTANCE));
    HWND line = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, topLeft.x, topLeft.y + gap / 2,
                             client.right - topLeft.x - gap, height > 0 ? height : 0, dialog,
                             HMENU::FromWord(STATUS_LINE_ID), instance, 0);
    if (line) SendMessage(line, WM_SETFONT, static_cast<WPARAM>(SendMessage(ok, WM_GETFONT, 0, 0)), 0);
    return line;
}

void ShowStatus(LPCSTR text) {
    if (!loginStatusLine) return;
    char shown[64];
    GetWindowText(loginStatusLine, shown, sizeof shown);
    if (strcmp(shown, text) != 0) SetWindowText(loginStatusLine, text);
}

void ShowCapsLock() {
    if (loginCheckRunning) return;
    ShowStatus(HostCapsLockOn() ? "Caps Lock is on." : "");
}

void TakeInput(HWND dialog, BOOL take) {
    EnableWindow(GetDlgItem(dialog, IDC_PASSWORD_FIELD), take);
    EnableWindow(GetDlgItem(dialog, IDOK), take);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), take);
}

void EndCheck(HWND dialog) {
    loginCheckRunning = 0;
    KillTimer(dialog, TIME_LIMIT_TIMER);
}

// What PAM's modules said, in one box over the prompt; the prompt lets it
// take the activation while it is open.
void ShowModuleMessages(HWND dialog, const LoginAnswer& answer) {
    if (answer.messages.empty()) return;
    std::string text;
    bool error = false;
    for (const LoginMessage& message : answer.messages) {
        if (!text.empty()) text += '\n';
        text += message.text;
        error = error || message.error;
    }
    loginBoxOpen = 1;
    MessageBox(dialog, text.c_str(), DISPLAY_NAME, MB_OK | (error ? MB_ICONSTOP : MB_ICONINFORMATION));
    loginBoxOpen = 0;
}

// A check that failed is told in the wrong-password notice: it counts as a
// wrong password, and the notice holds the user for the wait after it, so
// that the next key after the notice brings the prompt.
void ShowProblem(HWND dialog, const std::string& problem) {
    const std::string text = "The password could not be checked: " + problem + ".\n\nThe screen stays locked.";
    loginProblem = text.c_str();
    ShowWrongPasswordNotice(dialog);
    loginProblem = nullptr;
}

void EndPrompt(HWND dialog, int result) {
    if (result == 0) GetSystemMenu(dialog, true);
    EndDialog(dialog, result);
}

void EndFailed(HWND dialog, const std::string& problem) {
    RecordWrongAttempt();
    ShowProblem(dialog, problem);
    EndPrompt(dialog, 0);
}

}  // namespace

void ChooseLoginLock() { loginLock = 1; }

BOOL LoginLockChosen() { return loginLock != 0; }

void OpenLoginPrompt(HWND dialog) {
    SetWindowText(DescriptionOf(dialog), LockedSinceText().c_str());
    FitLoginDescription(dialog);
    HWND field = GetDlgItem(dialog, IDC_PASSWORD_FIELD);
    // every character the keyboard types, and more than the field shows
    SendMessage(field, EM_HOSTSETUTF8, 1, 0);
    SetWindowLong(field, GWL_STYLE, GetWindowLong(field, GWL_STYLE) | ES_AUTOHSCROLL);
    loginStatusLine = CreateStatusLine(dialog);
    ShowCapsLock();
    SetTimer(dialog, STATUS_TIMER, STATUS_INTERVAL_MS, nullptr);
}

void OpenLoginNotice(HWND notice) {
    SetDlgItemText(notice, IDC_STATIC,
                   loginProblem ? loginProblem : "Incorrect password;\n\nCheck your login password and try again.");
    FitLoginNotice(notice);
}

void StartLoginCheck(HWND dialog) {
    if (loginCheckRunning) return;
    char typed[LOGIN_PASSWORD_MAX_BYTES + 1];
    GetDlgItemText(dialog, IDC_PASSWORD_FIELD, typed, sizeof typed);
    // the field's copy goes before the check's process is made from this one
    SetDlgItemText(dialog, IDC_PASSWORD_FIELD, "");
    const BOOL started = HostStartLoginCheck(typed, dialog, WM_LOGINCHECKED);
    explicit_bzero(typed, sizeof typed);
    if (!started) {
        EndFailed(dialog, "no check could be started");
        return;
    }
    loginCheckRunning = 1;
    TakeInput(dialog, false);
    ShowStatus("Checking the password...");
    SetTimer(dialog, TIME_LIMIT_TIMER, LOGIN_CHECK_TIME_LIMIT_MS, nullptr);
}

namespace {

void TakeLoginAnswer(HWND dialog) {
    if (!loginCheckRunning) return;
    const LoginAnswer answer = HostLoginCheckAnswer();
    if (answer.verdict == LoginVerdict::Checking) return;
    EndCheck(dialog);
    // the boxes and the notice come over a prompt that no longer says it checks
    ShowCapsLock();
    ShowModuleMessages(dialog, answer);
    switch (answer.verdict) {
    case LoginVerdict::Right:
        EndPrompt(dialog, 1);
        return;
    case LoginVerdict::Wrong:
        RecordWrongAttempt();
        ShowWrongPasswordNotice(dialog);
        EndPrompt(dialog, 0);
        return;
    default:
        EndFailed(dialog, answer.problem);
        return;
    }
}

void LoginPromptTimer(HWND dialog, WPARAM timerId) {
    if (timerId == STATUS_TIMER) {
        ShowCapsLock();
        return;
    }
    if (timerId != TIME_LIMIT_TIMER || !loginCheckRunning) return;
    HostCancelLoginCheck();
    EndCheck(dialog);
    ShowCapsLock();
    EndFailed(dialog, "it took too long");
}

void CloseLoginPrompt(HWND dialog) {
    if (loginCheckRunning) HostCancelLoginCheck();
    EndCheck(dialog);
    KillTimer(dialog, STATUS_TIMER);
    loginStatusLine = HWND();
}

}  // namespace

BOOL LoginPromptMessage(HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_LOGINCHECKED:
        TakeLoginAnswer(dialog);
        return 1;
    case WM_TIMER:
        LoginPromptTimer(dialog, wParam);
        return 1;
    case WM_DESTROY:
        CloseLoginPrompt(dialog);
        return 0;
    default:
        return 0;
    }
}
