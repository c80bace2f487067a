// WinHelp: this host has no help engine, so every request fails. Requests are
// kept so that tests can see what was asked for.
#include <string>
#include <vector>

#include "platform/core/window_internal.h"
#include "platform/headless/headless.h"
#include "platform/user.h"

namespace {

std::vector<headless::HelpRequest>& Requests() {
    static std::vector<headless::HelpRequest> requests;
    return requests;
}

void ForgetRequests() { Requests().clear(); }

}  // namespace

namespace headless {

const std::vector<HelpRequest>& HelpRequests() { return Requests(); }

}  // namespace headless

BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data) {
    static bool registered = false;
    if (!registered) {
        platform::AtCoreReset(ForgetRequests);
        registered = true;
    }
    Requests().push_back({window, helpFile ? helpFile : "", command, data});
    return 0;
}
