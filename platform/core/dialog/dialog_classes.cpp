// The dialog class and the three control classes, registered on first use and
// again after the platform has started afresh.
#include "platform/core/dialog/controls.h"
#include "platform/core/dialog/dialog_frame.h"
#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

// Keeps a table of window classes, each with a flag that says whether it is registered.
// EnsureDialogClasses works through the entries whose flag is clear, and ResetDialogClasses clears
// the flags so that the next call registers them again. The remaining functions give the controls
// a common way to find their font, their type bits and their text.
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

}  // namespace

void ResetDialogClasses() {
    for (ClassToRegister& c : classes) c.registered = false;
}

bool EnsureDialogClasses() {
    bool all = true;
    for (ClassToRegister& c : classes) {
        if (c.registered) continue;
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = c.proc;
        windowClass.lpszClassName = c.name;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.registered = RegisterClass(&windowClass);
        // A class that fails keeps its flag clear, so a later call tries it again; the rest are
        // still attempted in this pass.
        all = all && c.registered;
    }
    SetFramePainter(PaintDialogFrame);
    return all;
}

HFONT ControlFont(HFONT setFont) {
    return setFont ? setFont : HFONT(GetStockObject(ANSI_VAR_FONT));
}

DWORD ControlType(HWND control) {
    return static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)) & kControlTypeMask;
}

std::string ControlText(HWND control) {
    // DefWindowProc is asked directly, which avoids going through the control's own window
    // procedure. The buffer gets one byte more for the terminating null.
    int length = static_cast<int>(DefWindowProc(control, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    length = static_cast<int>(DefWindowProc(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                            reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    return text;
}

}  // namespace platform
