// CreateWindowEx and DestroyWindow, with the messages the platform sends on
// the way in and out.
#include <algorithm>

#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/kernel/no_throw.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// A saver already being destroyed does not count, so a window made while the saver goes down
// becomes Managed instead of OverSaver.
bool SaverWindowExists() {
    for (HWND h : TopLevelWindows())
        if (Window* w = LookupWindow(h); w != nullptr && !w->destroying && w->role == WindowRole::Saver)
            return true;
    return false;
}

// Saver takes all three signs: popup, topmost, and bounds reaching every screen edge. On a 640x480
// screen {0,0,640,480} qualifies and {0,0,639,480} does not. Anything else is OverSaver while a
// saver lives.
WindowRole ChooseRole(DWORD style, DWORD exStyle, const Rect& bounds) {
    Size screen = ScreenSizeNow();
    bool coversScreen = bounds.left <= 0 && bounds.top <= 0 && bounds.right >= screen.width &&
                        bounds.bottom >= screen.height;
    if ((style & WS_POPUP) != 0 && (exStyle & WS_EX_TOPMOST) != 0 && coversScreen)
        return WindowRole::Saver;
    return SaverWindowExists() ? WindowRole::OverSaver : WindowRole::Managed;
}

// A captioned window draws its own frame where no window manager does: above
// the saver always, elsewhere when none is running.
bool DrawsOwnFrameAs(WindowRole role, DWORD style) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a window
    // with only a border has no caption.
    if ((style & WS_CAPTION) != WS_CAPTION) return false;
    return role == WindowRole::OverSaver ||
           (role == WindowRole::Managed && !CurrentBackend().WindowManagerDecorates());
}

// WM_DESTROY, the children, WM_NCDESTROY, then the window is gone.
void DestroyTree(HWND handle) {
    // Marked before WM_DESTROY, so that a DestroyWindow call from the handler returns at once and
    // activation passes this window over.
    if (Window* w = LookupWindow(handle)) w->destroying = true;
    SendMessage(handle, WM_DESTROY, 0, 0);
    KillTimersOf(handle);
    // The handler may have removed the record, so the pointer is looked up again after each
    // message.
    Window* w = LookupWindow(handle);
    if (w == nullptr) return;
    // A copy, because each child erases itself from the live list as it goes.
    std::vector<HWND> children = w->children;
    for (HWND child : children) DestroyTree(child);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    w = LookupWindow(handle);
    if (w == nullptr) return;
    if (Window* parent = LookupWindow(w->parent)) std::erase(parent->children, handle);
    // Only top-level windows are given a native window; for a child this is 0 and there is nothing
    // to destroy.
    if (w->native != 0) CurrentBackend().DestroyWindow(w->native);
    RemoveWindow(handle);
}

// A window whose WM_NCCREATE refused: it never existed for the program.
void Discard(HWND handle) {
    // WM_NCDESTROY goes out without WM_DESTROY, since the window never got as far as WM_CREATE.
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    Window* w = LookupWindow(handle);
    if (w == nullptr) return;
    if (Window* parent = LookupWindow(w->parent)) std::erase(parent->children, handle);
    if (w->native != 0) CurrentBackend().DestroyWindow(w->native);
    RemoveWindow(handle);
}

}  // namespace

bool CreateNative(Window& w, const char* title) {
    WindowSpec spec;
    spec.role = w.role;
    spec.bounds = w.bounds;
    spec.title = Windows1252ToUtf8(title != nullptr ? title : "");
    spec.className = w.windowClass->name;
    spec.hideCursor = w.role == WindowRole::Saver && !w.windowClass->cursor;
    spec.ownFrame = w.frame.top > 0;
    spec.resizable = (w.style & WS_THICKFRAME) != 0;
    if (Window* owner = LookupWindow(w.owner)) spec.transientFor = owner->native;
    w.native = CurrentBackend().CreateWindow(spec);
    WindowLayoutChanged();
    return w.native != 0;
}

}  // namespace platform

using namespace platform;

namespace {

HWND CreateWindowExInside(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPARAM createParams) {
    std::shared_ptr<const WindowClass> windowClass = FindClass(className, instance);
    if (!windowClass) return nullptr;
    Window* parentWindow = LookupWindow(parent);
    // A null parent is allowed here, but a handle that names no window is an error.
    if (parent && parentWindow == nullptr) return nullptr;
    // The desktop counts as no parent: a top-level window then gets no owner, and a WS_CHILD
    // window is refused below.
    if (parentWindow != nullptr && parentWindow->desktop) parentWindow = nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && (parentWindow == nullptr || parentWindow->foreign)) return nullptr;
    if (ShouldFail(Fault::CreateWindow)) return nullptr;

    auto w = std::make_unique<Window>();
    w->windowClass = windowClass;
    w->proc = windowClass->proc;
    w->style = style & ~WS_VISIBLE;  // shown once created
    w->exStyle = exStyle;
    w->instance = instance;
    // Negative sizes become zero: x = 10 with width = -5 gives left = right = 10.
    w->bounds = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
    if (child) {
        w->parent = parentWindow->handle;
        w->id = menu.Word();
    } else {
        // An owner is a top-level window, so if a child was passed as parent, the window that
        // contains it becomes the owner.
        if (parentWindow != nullptr) w->owner = TopLevelOf(parentWindow->handle);
        // The role is chosen from the bounds asked for, before those of a saver are widened to the
        // whole desktop.
        w->role = ChooseRole(style, exStyle, w->bounds);
        w->placedFor = ScreenSizeNow();
        // Asked to cover the platform's screen, the saver covers every monitor.
        if (w->role == WindowRole::Saver) w->bounds = ScreenNow().desktop;
        if (DrawsOwnFrameAs(w->role, style))
            w->frame = Insets{kFrameWidth, kFrameWidth + kCaptionHeight, kFrameWidth, kFrameWidth};
    }
    // The unique_ptr is empty after the move, so the record is reached through this pointer below.
    Window* record = w.get();
    HWND handle = AddWindow(std::move(w));
    if (!handle) return nullptr;
    if (child) {
        // A child has no native window of its own; being in the parent's list is what gets it
        // painted, hit by the mouse and destroyed with the parent.
        parentWindow->children.push_back(handle);
    } else if (!CreateNative(*record, title)) {
        // No message has been sent yet, so removing the record is enough and the program hears
        // nothing.
        RemoveWindow(handle);
        return nullptr;
    }

    // Lives on this stack frame: the pointer passed in the two creation messages holds only while
    // they are handled.
    CREATESTRUCT create;
    create.lpCreateParams = createParams;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    // The arguments as passed, cut to 16 bits, not the corrected bounds: a height of 40000 arrives
    // as -25536.
    create.cy = static_cast<std::int16_t>(height);
    create.cx = static_cast<std::int16_t>(width);
    create.y = static_cast<std::int16_t>(y);
    create.x = static_cast<std::int16_t>(x);
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    LPARAM createArg = reinterpret_cast<LPARAM>(&create);

    // Zero refuses the window. The handler may also have destroyed it, in which case there is
    // nothing left to discard.
    if (SendMessage(handle, WM_NCCREATE, 0, createArg) == 0) {
        if (IsWindow(handle)) Discard(handle);
        return nullptr;
    }
    if (!IsWindow(handle)) return nullptr;
    if (SendMessage(handle, WM_CREATE, 0, createArg) == -1) {
        // After WM_CREATE has run, the window goes the full way out, with WM_DESTROY, unlike a
        // refusal of WM_NCCREATE.
        DestroyWindow(handle);
        return nullptr;
    }
    // WM_CREATE may have destroyed the window itself.
    if (!IsWindow(handle) || LookupWindow(handle)->destroying) return nullptr;
    // The visible bit was held back from the record, so ShowWindow sees a hidden window and sends
    // WM_SHOWWINDOW and the first WM_SIZE.
    if ((style & WS_VISIBLE) != 0) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPARAM createParams) {
    return FailureOnException(HWND(), [&] {
        return CreateWindowExInside(exStyle, className, title, style, x, y, width, height, parent, menu,
                                    instance, createParams);
    });
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPARAM createParams) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance,
                          createParams);
}

BOOL DestroyWindow(HWND window) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w)) return false;
    if (w->destroying) return true;  // already on its way out
    w->destroying = true;

    // Owned windows go first.
    std::vector<HWND> owned;
    for (HWND h : TopLevelWindows())
        if (Window* o = LookupWindow(h); o != nullptr && o->owner == window) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);

    w = LookupWindow(window);
    if (w == nullptr) return true;
    if (IsShown(*w)) {
        w->style &= ~WS_VISIBLE;
        WindowLayoutChanged();
        if (w->native != 0) CurrentBackend().ShowWindow(w->native, false);
        if (IsChildWindow(*w)) {
            Rect area = w->bounds;
            InvalidateWindow(w->parent, &area, true);
        }
    }
    MoveActivationOff(window);
    DestroyTree(window);
    return true;
}
