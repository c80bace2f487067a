// The saver window's default handling: the cursor stays hidden, the window
// stays active, and real input (a key, a button, a movement of more than 3
// pixels) runs the password gate once at a time.
#include "saver_window/default_saver_proc.h"

#include <cstdint>

#include "password/lock_settings.h"
#include "password/retry_delay.h"
#include "password/unlock_prompt.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "state/saver_state.h"

namespace {

constexpr std::int16_t MOVEMENT_THRESHOLD = 3;

std::int16_t Abs16(std::int16_t value) {
    return static_cast<std::int16_t>(value < 0 ? -value : value);
}

LRESULT Gate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (unlockInProgress) return 0;
    unlockInProgress = 1;
    if (AskUnlock(saverWindow)) {
        // unlockInProgress stays set: later input finds the window closing
        PostMessage(window, WM_CLOSE, 0, 0);
        return DefWindowProc(window, message, wParam, lParam);
    }
    unlockInProgress = 0;
    SetFocus(window);
    if (message == WM_MOUSEMOVE) cursorBaselineSet = 0;
    return DefWindowProc(window, message, wParam, lParam);
}

// Distances are measured from the first recorded position, so a slow drift
// ends the saver as surely as one quick movement.
LRESULT MovementTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!cursorBaselineSet) {
        GetCursorPos(&cursorBaseline);
        cursorBaselineSet = 1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    POINT cursor;
    GetCursorPos(&cursor);
    std::int16_t dx = static_cast<std::int16_t>(cursor.x - cursorBaseline.x);
    std::int16_t dy = static_cast<std::int16_t>(cursor.y - cursorBaseline.y);
    std::int16_t distance = static_cast<std::int16_t>(Abs16(dx) + Abs16(dy));
    if (distance <= MOVEMENT_THRESHOLD) return DefWindowProc(window, message, wParam, lParam);
    return Gate(window, message, wParam, lParam);
}

// A press ends the saver or opens the prompt, and the pointer is to show as
// the window then under it wants; that window is asked only when the pointer
// moves, so the press moves it by a pixel. It ends one pixel right and one up
// of the press, or one left and one up when the first move was blocked both
// ways (the bottom-right corner), so that it moves even there.
void NudgeCursor() {
    POINT pressed;
    GetCursorPos(&pressed);
    int firstX = static_cast<std::int16_t>(pressed.x + 1);
    int firstY = static_cast<std::int16_t>(pressed.y + 1);
    SetCursorPos(firstX, firstY);
    POINT moved;
    GetCursorPos(&moved);
    int targetX = firstX;
    if (moved.x != firstX && moved.y != firstY) targetX = static_cast<std::int16_t>(pressed.x - 1);
    SetCursorPos(targetX, static_cast<std::int16_t>(pressed.y - 1));
}

}  // namespace

LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return DefWindowProc(window, message, wParam, lParam);

    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (wParam != 0) return DefWindowProc(window, message, wParam, lParam);
        return MovementTest(window, message, wParam, lParam);

    case WM_SETCURSOR:
        SetCursor(HCURSOR());
        return DefWindowProc(window, message, wParam, lParam);

    case WM_NCACTIVATE:
        // refuse to be shown inactive, except to let the unlock prompt take over
        if (wParam == 0 && !unlockInProgress) return 0;
        return DefWindowProc(window, message, wParam, lParam);

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return Gate(window, message, wParam, lParam);

    case WM_SYSCOMMAND:
        // a second saver start and a close command are swallowed
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
        return DefWindowProc(window, message, wParam, lParam);

    case WM_MOUSEMOVE:
        return MovementTest(window, message, wParam, lParam);

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        NudgeCursor();
        return Gate(window, message, wParam, lParam);

    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

BOOL AskUnlock(HWND owner) {
    HINSTANCE ownerInstance = HINSTANCE::FromWord(GetWindowWord(owner, GWW_HINSTANCE));
    // read afresh: another program may have switched protection meanwhile
    if (!ProtectionStillOn()) return true;
    // Still in the wait after a wrong password (a module started again by
    // its host carries it over): the notice again, for the rest of the
    // wait, so that no key goes without an answer on the screen.
    if (!RetryAllowed()) {
        ShowWrongPasswordNotice(owner);
        return false;
    }

    DLGPROC passwordProc = MakeProcInstance(DLGGETPASSWORD, ownerInstance);
    if (!passwordProc) return false;
    int result = DialogBox(ownerInstance, IDD_GET_PASSWORD, owner, passwordProc);
    FreeProcInstance(passwordProc);
    return result == 1;
}
