// The message-filter hook chain and procedure instances. On this host a
// procedure instance is the procedure itself; the core only counts the live
// ones so that a run can show it released each one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"

namespace platform {
namespace {

std::vector<HOOKPROC> filterHooks;         // the last one is the top of the chain
std::vector<std::uintptr_t> liveInstances;  // one entry per instance made

template <class Proc>
Proc MakeInstance(Proc proc) {
    if (proc == nullptr || ShouldFail(Fault::MakeProcInstance)) return nullptr;
    liveInstances.push_back(reinterpret_cast<std::uintptr_t>(proc));
    return proc;
}

template <class Proc>
void FreeInstance(Proc proc) {
    auto it = std::find(liveInstances.begin(), liveInstances.end(), reinterpret_cast<std::uintptr_t>(proc));
    if (it != liveInstances.end()) liveInstances.erase(it);
}

}  // namespace

int LiveHookCount() { return static_cast<int>(filterHooks.size()); }
int LiveProcInstanceCount() { return static_cast<int>(liveInstances.size()); }

void ResetHooks() {
    filterHooks.clear();
    liveInstances.clear();
}

}  // namespace platform

using namespace platform;

HHOOK SetWindowsHook(int hookId, HOOKPROC proc) {
    if (hookId != WH_MSGFILTER || proc == nullptr) return nullptr;
    HHOOK previous = filterHooks.empty() ? nullptr : filterHooks.back();
    filterHooks.push_back(proc);
    return previous;
}

BOOL UnhookWindowsHook(int hookId, HOOKPROC proc) {
    if (hookId != WH_MSGFILTER) return false;
    auto it = std::find(filterHooks.rbegin(), filterHooks.rend(), proc);
    if (it == filterHooks.rend()) return false;
    filterHooks.erase(std::next(it).base());
    return true;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* nextHook) {
    if (nextHook == nullptr || *nextHook == nullptr) return 0;
    // A hook that has been removed meanwhile is not called.
    if (std::find(filterHooks.begin(), filterHooks.end(), *nextHook) == filterHooks.end()) return 0;
    return (*nextHook)(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
    if (msg == nullptr || filterHooks.empty()) return false;
    return filterHooks.back()(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

WNDPROC MakeProcInstance(WNDPROC proc, HINSTANCE) { return MakeInstance(proc); }
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE) { return MakeInstance(proc); }
HOOKPROC MakeProcInstance(HOOKPROC proc, HINSTANCE) { return MakeInstance(proc); }
void FreeProcInstance(WNDPROC proc) { FreeInstance(proc); }
void FreeProcInstance(DLGPROC proc) { FreeInstance(proc); }
void FreeProcInstance(HOOKPROC proc) { FreeInstance(proc); }
