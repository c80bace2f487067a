// Timers on the backend's clock. A timer that falls due is marked ready; the
// queue makes one WM_TIMER of it however many intervals have passed, as the
// platform does, and the timer keeps its own rhythm meanwhile.
#include <vector>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// Keeps all timers in one list that the message queue asks; nothing is called when a timer falls
// due. NextTimerMessage first marks the due timers ready, then reports the first ready one that
// passes the filter, while NextTimerDeadline tells the queue how long it may wait. Window and id
// together name a timer; one without a window gets its id here. Times are 32-bit and wrap, so they
// are compared by signed difference.
struct Timer {
    HWND window;
    UINT id = 0;
    std::uint32_t interval = 1;
    std::uint32_t due = 0;
    bool ready = false;
};

std::vector<Timer> timers;

// Right across the wrap while the two times lie less than 2^31 apart: now 5 and when 0xFFFFFFFB
// differ by 10, so the time is reached.
bool Reached(std::uint32_t now, std::uint32_t when) {
    return static_cast<std::int32_t>(now - when) >= 0;
}

void MarkDue(std::uint32_t now) {
    for (Timer& t : timers) {
        if (!Reached(now, t.due)) continue;
        t.ready = true;
        std::uint32_t late = now - t.due;
        // Skips missed intervals and lands after now: due 1000, interval 100 and now 1250 make
        // late 250 and the new due time 1300. The interval must not be 0; SetTimer sees to that.
        t.due += (late / t.interval + 1) * t.interval;
    }
}

bool ForFilter(const Timer& t, HWND filter) { return !filter || IsSelfOrDescendant(filter, t.window); }

UINT FreeThreadTimerId() {
    for (UINT id = 1; id != 0; ++id) {
        bool used = false;
        for (const Timer& t : timers) used = used || (!t.window && t.id == id);
        if (!used) return id;
    }
    return 0;
}

}  // namespace

bool NextTimerMessage(HWND filter, bool remove, MSG* msg) {
    MarkDue(CurrentBackend().Now());
    for (Timer& t : timers) {
        if (!t.ready || !ForFilter(t, filter)) continue;
        *msg = MSG{};
        msg->hwnd = t.window;
        msg->message = WM_TIMER;
        msg->wParam = t.id;
        // A message only peeked at leaves the timer ready, so it is reported again.
        if (remove) t.ready = false;
        return true;
    }
    return false;
}

std::optional<std::uint32_t> NextTimerDeadline(HWND filter) {
    std::optional<std::uint32_t> next;
    std::uint32_t now = CurrentBackend().Now();
    for (const Timer& t : timers) {
        // A ready timer has its message waiting already, so only the others can set a deadline.
        // With none of them the result is empty.
        if (t.ready || !ForFilter(t, filter)) continue;
        if (!next || static_cast<std::int32_t>(t.due - now) < static_cast<std::int32_t>(*next - now))
            next = t.due;
    }
    return next;
}

void KillTimersOf(HWND window) {
    std::erase_if(timers, [window](const Timer& t) { return t.window == window; });
}

int LiveTimerCount() { return static_cast<int>(timers.size()); }

void ResetTimers() { timers.clear(); }

}  // namespace platform

using namespace platform;

UINT SetTimer(HWND window, UINT id, UINT elapseMs, void* callbackMustBeNull) {
    if (callbackMustBeNull != nullptr) return 0;  // timer procedures are not supported
    if (window && !IsWindow(window)) return 0;
    if (window && id == 0) return 0;
    if (ShouldFail(Fault::SetTimer)) return 0;
    std::uint32_t interval = elapseMs == 0 ? 1 : elapseMs;
    std::uint32_t due = CurrentBackend().Now() + interval;
    if (window) {
        for (Timer& t : timers) {
            // Setting a timer again restarts it in place and drops a message not yet taken, so a
            // window has no two timers with one id.
            if (t.window == window && t.id == id) {
                t = Timer{window, id, interval, due, false};
                return id;
            }
        }
    } else {
        id = FreeThreadTimerId();
        if (id == 0) return 0;
    }
    timers.push_back(Timer{window, id, interval, due, false});
    return id;
}

BOOL KillTimer(HWND window, UINT id) {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            timers.erase(it);
            return true;
        }
    }
    return false;
}

DWORD GetTickCount() { return CurrentBackend().Now(); }
