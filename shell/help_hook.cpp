#include "shell/help_hook.h"

#include "platform/user.h"

#include "state/saver_state.h"

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &previousFilterHook);
    // menus' and scroll bars' loops: nothing for us, and not for earlier hooks either
    if (code > 0) return 0;

    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1) {
        return DefHookProc(code, wParam, lParam, &previousFilterHook);
    }
    // a key with no window has no dialog to ask; leave it to the next hook
    if (!msg->hwnd) return DefHookProc(code, wParam, lParam, &previousFilterHook);

    HWND candidate = msg->hwnd;
    while (static_cast<DWORD>(GetWindowLong(candidate, GWL_STYLE)) & WS_CHILD) {
        HWND parent = HWND::FromWord(GetWindowWord(candidate, GWW_HWNDPARENT));
        if (!parent) break;
        candidate = parent;
    }
    PostMessage(candidate, helpMessage, 0, 0);
    return 1;
}
