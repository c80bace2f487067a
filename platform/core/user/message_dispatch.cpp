// Calling window procedures: SendMessage, DispatchMessage, CallWindowProc;
// TranslateMessage; message numbers registered by name.
#include <string>
#include <vector>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/kernel/no_throw.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// Calls window procedures for sent and dispatched messages, turns key messages into character
// messages, and numbers messages by name. The calls all go through FailureOnException with 0 as
// the result of a failure. TranslateMessage posts and calls no procedure itself, so a character
// arrives through the queue as a message of its own. Names are only appended until the reset,
// which keeps each number fixed.
constexpr UINT kFirstRegisteredMessage = 0xC000;
std::vector<std::string> registeredNames;  // index i is message 0xC000 + i

}  // namespace

// Numbering starts again at 0xC000, so numbers handed out before no longer belong to their names.
void ResetRegisteredMessages() { registeredNames.clear(); }

}  // namespace platform

using namespace platform;

// A procedure whose message failed for want of memory has handled it with 0.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = LookupWindow(window);
    if (w == nullptr || w->proc == nullptr) return 0;
    return FailureOnException(LRESULT(0), [&] { return w->proc(window, message, wParam, lParam); });
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr) return 0;
    Window* w = LookupWindow(msg->hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    auto call = [&] { return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam); };
    if (msg->message != WM_PAINT) return FailureOnException(LRESULT(0), call);
    // Read before the call, so that ValidateIfUnpainted can tell whether the procedure began
    // painting. Afterwards only the handle is used, as the procedure may have destroyed its
    // window.
    unsigned before = w->paintsBegun;
    LRESULT result = FailureOnException(LRESULT(0), call);
    ValidateIfUnpainted(msg->hwnd, before);
    return result;
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) return 0;
    return FailureOnException(LRESULT(0), [&] { return proc(window, message, wParam, lParam); });
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return false;
    switch (msg->message) {
        case WM_KEYDOWN:
            // hostChar goes first, and hostCharacter is used only when it is 0. A key with neither
            // posts nothing, yet the result is still true.
            if (msg->hostChar != 0) {
                PostMessage(msg->hwnd, WM_CHAR, msg->hostChar, msg->lParam);
            } else if (msg->hostCharacter != 0) {
                PostMessage(msg->hwnd, WM_UNICHAR, 0, static_cast<LPARAM>(msg->hostCharacter));
            }
            return true;
        case WM_SYSKEYDOWN:
            if (msg->hostChar != 0) PostMessage(msg->hwnd, WM_SYSCHAR, msg->hostChar, msg->lParam);
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return true;
        default:
            return false;
    }
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (name == nullptr || name[0] == '\0') return 0;
    if (ShouldFail(Fault::RegisterWindowMessage)) return 0;
    for (std::size_t i = 0; i < registeredNames.size(); ++i)
        if (SameName(registeredNames[i].c_str(), name)) return static_cast<UINT>(kFirstRegisteredMessage + i);
    // There is room for 0x4000 names, the last of them numbered 0xFFFF.
    if (registeredNames.size() >= 0x10000 - kFirstRegisteredMessage) return 0;
    registeredNames.emplace_back(name);
    return static_cast<UINT>(kFirstRegisteredMessage + registeredNames.size() - 1);
}
