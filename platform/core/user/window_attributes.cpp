// What a window is: styles, window words and extra bytes, text, relations,
// and the system metrics.
#include <algorithm>
#include <memory>

#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// Reads and changes what the window records hold: styles, extra bytes, relations and the title.
// Handles are looked up on each call, and one that names no window gives 0 or null. Siblings come
// from the parent's list of children or, for other windows, from the top-level list. Text goes by
// message, so a window procedure can answer in place of DefWindowProc. The desktop is a window
// record too, made when first asked for.
HWND desktopWindow;

// Null when a child's parent is gone. The pointer leads into the live list, so it must not be kept
// while windows come and go.
const std::vector<HWND>* SiblingsOf(const Window& w) {
    if (!IsChildWindow(w)) return &TopLevelWindows();
    Window* parent = LookupWindow(w.parent);
    return parent != nullptr ? &parent->children : nullptr;
}

// A negative index is refused before the cast, which would make it huge. With 6 extra bytes and
// size 4, index 2 fits and index 3 does not.
bool ExtraFits(const Window& w, int index, int size) {
    return index >= 0 && static_cast<std::size_t>(index) + static_cast<std::size_t>(size) <= w.extra.size();
}

}  // namespace

}  // namespace platform

using namespace platform;

BOOL IsWindow(HWND window) { return LookupWindow(window) != nullptr; }

LONG GetWindowLong(HWND window, int index) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    if (!ExtraFits(*w, index, 4)) return 0;
    DWORD value = 0;
    // The lowest byte is stored first, as SetWindowLong writes it: bytes 78 56 34 12 in hex give
    // 0x12345678.
    for (int i = 3; i >= 0; --i) value = (value << 8) | w->extra[static_cast<std::size_t>(index + i)];
    return static_cast<LONG>(value);
}

LONG SetWindowLong(HWND window, int index, LONG value) {
    Window* w = LookupWindow(window);
    if (w == nullptr || IsStandIn(*w)) return 0;
    LONG old = GetWindowLong(window, index);
    if (index == GWL_STYLE) {
        // Whether a window is a child is fixed when it is created.
        w->style = (static_cast<DWORD>(value) & ~WS_CHILD) | (w->style & WS_CHILD);
        WindowLayoutChanged();
    } else if (index == GWL_EXSTYLE) {
        w->exStyle = static_cast<DWORD>(value);
    } else if (ExtraFits(*w, index, 4)) {
        DWORD bits = static_cast<DWORD>(value);
        for (int i = 0; i < 4; ++i) w->extra[static_cast<std::size_t>(index + i)] = static_cast<BYTE>(bits >> (8 * i));
    } else {
        return 0;
    }
    return old;
}

WORD GetWindowWord(HWND window, int index) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return 0;
    switch (index) {
        case GWW_HINSTANCE: return w->instance.Word();
        // Gives the owner of a top-level window whatever its style, while GetParent gives it only
        // for WS_POPUP.
        case GWW_HWNDPARENT: return (IsChildWindow(*w) ? w->parent : w->owner).Word();
        case GWW_ID: return IsChildWindow(*w) ? w->id : 0;
        default: break;
    }
    if (!ExtraFits(*w, index, 2)) return 0;
    auto at = static_cast<std::size_t>(index);
    return static_cast<WORD>(w->extra[at] | (w->extra[at + 1] << 8));
}

HWND GetParent(HWND window) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return nullptr;
    if (IsChildWindow(*w)) return w->parent;
    return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    constexpr UINT firstSibling = 0;
    constexpr UINT lastSibling = 1;
    Window* w = LookupWindow(window);
    if (w == nullptr) return nullptr;
    if (relation == GW_OWNER) return IsChildWindow(*w) ? nullptr : w->owner;
    if (relation == GW_CHILD) {
        // The desktop's children are the top-level windows, so its own list of children is not
        // consulted.
        if (w->desktop) return TopLevelWindows().empty() ? nullptr : TopLevelWindows().front();
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (w->desktop) return nullptr;
    const std::vector<HWND>* siblings = SiblingsOf(*w);
    if (siblings == nullptr || siblings->empty()) return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), window);
    if (it == siblings->end()) return nullptr;
    switch (relation) {
        case firstSibling: return siblings->front();
        case lastSibling: return siblings->back();
        case GW_HWNDNEXT: return it + 1 != siblings->end() ? *(it + 1) : nullptr;
        case GW_HWNDPREV: return it != siblings->begin() ? *(it - 1) : nullptr;
        default: return nullptr;
    }
}

HWND GetDesktopWindow() {
    Window* w = LookupWindow(desktopWindow);
    if (w == nullptr || !w->desktop) {
        auto desktop = std::make_unique<Window>();
        desktop->desktop = true;
        desktop->style = WS_VISIBLE;
        w = desktop.get();
        desktopWindow = AddWindow(std::move(desktop));
        if (!desktopWindow) return nullptr;
    }
    Size screen = ScreenSizeNow();
    w->bounds = Rect{0, 0, screen.width, screen.height};
    WindowLayoutChanged();
    return desktopWindow;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return ScreenSizeNow().width;
        case SM_CYSCREEN: return ScreenSizeNow().height;
        case SM_PENWINDOWS: return 0;  // Pen Windows is absent on this host
        default: return 0;
    }
}

void SetWindowText(HWND window, LPCSTR text) {
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

int GetWindowText(HWND window, LPSTR buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    // Leaves a valid empty string when the window is gone or its procedure writes nothing.
    buffer[0] = '\0';
    WPARAM room = static_cast<WPARAM>(std::min(capacity, 0xFFFF));
    return static_cast<int>(SendMessage(window, WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
    return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}
