// Embedded mode: the framework locks the screen and ends the run, so the window
// takes none of the saver window's own handling of input: no dismissal, no
// password, no cursor of its own. It passes the colony its messages, and
// follows the framework's window when that changes size.
#include "shell/embedded_mode.h"

#include "colony/colony.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"

namespace {

std::int16_t zikOverride;

// The platform's screen is the framework's window: the saver window covers it
// whatever its size, as on the screen. The colony learns the new size from
// WM_SIZE.
void FollowScreen(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (client.right != width || client.bottom != height) MoveWindow(window, 0, 0, width, height, true);
}

}  // namespace

LRESULT EMBEDDEDMODEPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = SCREENSAVERPROC(window, message, wParam, lParam);
        zikCount = zikOverride;  // the colony has read control.ini now
        return result;
    }
    case WM_TIMER:
        FollowScreen(window);
        return SCREENSAVERPROC(window, message, wParam, lParam);
    case WM_SIZE:
    case WM_ERASEBKGND:
    case WM_DESTROY:
        return SCREENSAVERPROC(window, message, wParam, lParam);
    default:
        // Keys, buttons, movements, activation and the cursor: the framework's.
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int RunEmbeddedMode(HINSTANCE instance, int ziks) {
    hInstance = instance;
    LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
    // A framework's settings show the count that is drawn: XScreenSaver's
    // slider passes no --ziks at its default, which is this one.
    zikOverride = static_cast<std::int16_t>(ziks != 0 ? ziks : DEFAULT_ZIKS);

    if (!CreateSaverClassWindow(EMBEDDEDMODEPROC)) return 1;
    return RunMessageLoop();
}
