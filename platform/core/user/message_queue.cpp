// The message queue. GetMessage takes, in this order: posted messages, the
// quit request, input, WM_PAINT for a window that needs it, WM_TIMER for a
// timer that is due. With none of them it asks the backend to wait for the
// next event or the next timer, so the loop never spins.
#include <deque>

#include "platform/core/kernel/no_throw.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

std::deque<MSG> posted;
bool quitPending = false;
int quitCode = 0;

// A message's pt: where the input so far left the cursor, never a question
// to the display on every timer tick.
POINT CursorNow() {
    Point p = CurrentBackend().CursorPosSeen();
    POINT out;
    out.x = static_cast<std::int16_t>(p.x);
    out.y = static_cast<std::int16_t>(p.y);
    return out;
}

bool TakePosted(HWND filter, UINT first, UINT last, bool remove, MSG* msg) {
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!InMessageRange(it->message, first, last)) continue;
        if (filter && !MatchesWindowFilter(filter, it->hwnd)) continue;
        *msg = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

bool TakeQuit(UINT first, UINT last, bool remove, MSG* msg) {
    if (!quitPending || !InMessageRange(WM_QUIT, first, last)) return false;
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(quitCode);
    msg->time = CurrentBackend().Now();
    msg->pt = CursorNow();
    if (remove) quitPending = false;
    return true;
}

bool NextMessage(HWND filter, UINT first, UINT last, bool remove, MSG* msg) {
    if (TakePosted(filter, first, last, remove, msg) || TakeQuit(first, last, remove, msg)) return true;
    if (NextInputMessage(filter, first, last, remove, msg)) return true;
    // Input that became no message may have posted one on the way (a window
    // that another program destroyed is destroyed here too).
    if (TakePosted(filter, first, last, remove, msg) || TakeQuit(first, last, remove, msg)) return true;
    bool found = (InMessageRange(WM_PAINT, first, last) && NextPaintMessage(filter, msg)) ||
                 (InMessageRange(WM_TIMER, first, last) && NextTimerMessage(filter, remove, msg));
    if (found) {
        msg->time = CurrentBackend().Now();
        msg->pt = CursorNow();
    }
    return found;
}

}  // namespace

bool InMessageRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool MatchesWindowFilter(HWND filter, HWND window) {
    return !filter || IsSelfOrDescendant(filter, window);
}

void ResetMessages() {
    posted.clear();
    quitPending = false;
    quitCode = 0;
}

}  // namespace platform

using namespace platform;

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !IsWindow(window)) return false;
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = CurrentBackend().Now();
    msg.pt = CursorNow();
    return FailureOnException(false, [&] {
        posted.push_back(msg);
        return true;
    });
}

void PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    MSG local;
    MSG* out = msg != nullptr ? msg : &local;
    while (!NextMessage(window, first, last, true, out)) {
        std::optional<std::uint32_t> deadline;
        if (InMessageRange(WM_TIMER, first, last)) deadline = NextTimerDeadline(window);
        // input that could not be queued for want of memory is lost, the loop goes on
        if (!FailureOnException(true, [&] { return CurrentBackend().Wait(CoreEventSink(), deadline); })) {
            // The display is gone for good: end the loop.
            PostQuitMessage(0);
        }
    }
    return out->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags) {
    MSG local;
    MSG* out = msg != nullptr ? msg : &local;
    bool remove = (flags & PM_REMOVE) != 0;
    if (!NextMessage(window, first, last, remove, out)) {
        // Take what the backend has now, without waiting.
        FailureOnException(true, [] { return CurrentBackend().Wait(CoreEventSink(), CurrentBackend().Now()); });
        if (!NextMessage(window, first, last, remove, out)) return false;
    }
    return true;
}
