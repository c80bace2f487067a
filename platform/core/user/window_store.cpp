#include "platform/core/user/window_store.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/gdi/gdi_internal.h"

namespace platform {
namespace {

std::map<WORD, std::unique_ptr<Window>> windows;
std::vector<HWND> topLevels;
std::vector<HWND> raiseOrder;  // most recently raised first
std::optional<ScreenLayout> screen;

int RoleRank(WindowRole role) {
    switch (role) {
        case WindowRole::OverSaver: return 0;
        case WindowRole::Saver: return 1;
        case WindowRole::Managed: return 2;
    }
    return 2;
}

}  // namespace

// Only AddWindow enters window handles, and a window's handle leaves the
// table before the window goes, so the table's entry alone names a live
// window: no search of the map on the way in to every call.
Window* LookupWindow(HWND window) {
    return static_cast<Window*>(Handles().Find(window.Word(), HandleKind::Window));
}

HWND AddWindow(std::unique_ptr<Window> window) {
    WORD word = Handles().Add(HandleKind::Window, window.get());
    if (word == 0) return nullptr;
    HWND handle = HWND::FromWord(word);
    window->handle = handle;
    WindowLayoutChanged();
    bool topLevel = !IsChildWindow(*window) && !IsStandIn(*window);
    windows[word] = std::move(window);
    if (topLevel) {
        topLevels.push_back(handle);
        raiseOrder.insert(raiseOrder.begin(), handle);
    }
    return handle;
}

void RemoveWindow(HWND window) {
    auto it = windows.find(window.Word());
    if (it == windows.end() || LookupWindow(window) != it->second.get()) return;
    Handles().Remove(window.Word());
    WindowLayoutChanged();
    windows.erase(it);
    std::erase(topLevels, window);
    std::erase(raiseOrder, window);
}

HWND ForeignWindowFor(NativeWindow native) {
    if (native == 0) return nullptr;
    for (const auto& entry : windows)
        if (entry.second->foreign && entry.second->native == native) return entry.second->handle;
    auto stand = std::make_unique<Window>();
    stand->foreign = true;
    stand->native = native;
    return AddWindow(std::move(stand));
}

const std::vector<HWND>& TopLevelWindows() { return topLevels; }

int LiveWindowCount() {
    int n = 0;
    for (const auto& entry : windows)
        if (!IsStandIn(*entry.second) && LookupWindow(HWND::FromWord(entry.first)) == entry.second.get()) ++n;
    return n;
}

void ResetWindowStore() {
    for (const auto& entry : windows)
        if (LookupWindow(HWND::FromWord(entry.first)) == entry.second.get()) Handles().Remove(entry.first);
    windows.clear();
    WindowLayoutChanged();
    topLevels.clear();
    raiseOrder.clear();
    screen.reset();
}

std::vector<HWND> TopLevelsFrontToBack() {
    // Sorts a copy, so the raise order itself is untouched. Being stable, the sort keeps that
    // order within a rank: A, S, B, O with ranks 2, 1, 2, 0 come out as O, S, A, B.
    std::vector<HWND> order = raiseOrder;
    std::stable_sort(order.begin(), order.end(), [](HWND a, HWND b) {
        return RoleRank(LookupWindow(a)->role) < RoleRank(LookupWindow(b)->role);
    });
    return order;
}

void RaiseTopLevel(HWND window) {
    auto it = std::find(raiseOrder.begin(), raiseOrder.end(), window);
    if (it == raiseOrder.end()) return;
    raiseOrder.erase(it);
    raiseOrder.insert(raiseOrder.begin(), window);
}

bool IsSelfOrDescendant(HWND ancestor, HWND window) {
    for (Window* w = LookupWindow(window); w != nullptr; w = LookupWindow(w->parent)) {
        if (w->handle == ancestor) return true;
        if (!IsChildWindow(*w)) break;
    }
    return false;
}

bool IsReallyVisible(HWND window) {
    for (Window* w = LookupWindow(window); w != nullptr; w = LookupWindow(w->parent)) {
        if (!IsShown(*w)) return false;
        if (!IsChildWindow(*w)) return true;
    }
    return false;
}

bool AcceptsInput(HWND window) {
    Window* w = LookupWindow(window);
    if (w == nullptr) return false;
    for (; w != nullptr; w = LookupWindow(w->parent)) {
        if (IsDisabled(*w)) return false;
        if (!IsChildWindow(*w)) break;
    }
    return true;
}

Size ClientSize(const Window& w) {
    return Size{std::max(0, w.bounds.Width() - w.frame.left - w.frame.right),
                std::max(0, w.bounds.Height() - w.frame.top - w.frame.bottom)};
}

// A child's bounds are relative to its parent's client area, so the parent's origin is added. A
// parent at (100, 50) with insets 4 and 22 gives (104, 72); a frameless child at (10, 20) in it
// gives (114, 92).
Point ClientOriginOnScreen(const Window& w) {
    Point origin{w.bounds.left + w.frame.left, w.bounds.top + w.frame.top};
    if (IsChildWindow(w)) {
        if (Window* parent = LookupWindow(w.parent)) {
            Point parentOrigin = ClientOriginOnScreen(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    return origin;
}

Point ClientOriginInNative(const Window& w) {
    // The top-level window's own position is left out, as the native window begins at its corner:
    // the same child comes to (14, 42).
    Point origin{w.frame.left, w.frame.top};
    if (IsChildWindow(w)) {
        origin.x += w.bounds.left;
        origin.y += w.bounds.top;
        if (Window* parent = LookupWindow(w.parent)) {
            Point parentOrigin = ClientOriginInNative(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    return origin;
}

const ScreenLayout& ScreenNow() {
    if (!screen) {
        screen = CurrentBackend().Screen();
        // Callers can count on at least one monitor, here the primary size placed at (0, 0).
        if (screen->monitors.empty()) screen->monitors.push_back({0, 0, screen->primary.width, screen->primary.height});
    }
    return *screen;
}

Size ScreenSizeNow() { return ScreenNow().primary; }

void ForgetScreen() { screen.reset(); }

}  // namespace platform
