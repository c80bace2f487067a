// WinHelp: this host has no help engine, so every request fails. An observer
// (the headless backend's record) may watch what was asked for.
#include "platform/core/user/user_internal.h"
#include "platform/user.h"

namespace {

platform::HelpObserver observer = nullptr;

}  // namespace

namespace platform {

void SetHelpObserver(HelpObserver newObserver) { observer = newObserver; }

}  // namespace platform

BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data) {
    if (observer) observer(window, helpFile ? helpFile : "", command, data);
    return 0;
}
