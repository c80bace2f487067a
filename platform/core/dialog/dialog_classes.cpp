// The dialog class and the three control classes, registered on first use and
// again after the platform has started afresh.
#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_frame.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/window_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

struct ClassToRegister {
    const char* name;
    WNDPROC proc;
    bool registered;
};

ClassToRegister classes[] = {
    {kDialogClass, DefDlgProc, false},
    {kStaticClass, StaticWindowProc, false},
    {kEditClass, EditWindowProc, false},
    {kButtonClass, ButtonWindowProc, false},
};

void ForgetRegistration() {
    for (ClassToRegister& c : classes) c.registered = false;
}

}  // namespace

bool EnsureDialogClasses() {
    static bool hooked = false;
    if (!hooked) {
        AtCoreReset(ForgetRegistration);
        hooked = true;
    }
    bool all = true;
    for (ClassToRegister& c : classes) {
        if (c.registered) continue;
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = c.proc;
        windowClass.lpszClassName = c.name;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.registered = RegisterClass(&windowClass);
        all = all && c.registered;
    }
    SetFramePainter(PaintDialogFrame);
    return all;
}

HFONT ControlFont(HFONT setFont) {
    return setFont ? setFont : HFONT(GetStockObject(ANSI_VAR_FONT));
}

}  // namespace platform
