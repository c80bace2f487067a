// Window classes: registered per instance, found by name without regard to case.
#include <vector>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/window_store.h"

namespace platform {
namespace {

// Keeps the registered window classes in one list of shared records. RegisterClass checks and
// adds, FindClass hands out a shared pointer, and UnregisterClass removes. The pointer's count
// serves as the use count: the list holds one reference, and any further one keeps the class
// registered.
std::vector<std::shared_ptr<WindowClass>> classes;

// Folds A to Z only; other letters, accented ones among them, must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameName(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // True only if both strings ended together: "Edit" and "EDITOR" stop at the terminator and
    // 'O', so they differ.
    return *a == *b;
}

std::shared_ptr<const WindowClass> FindClass(const char* name, HINSTANCE instance) {
    std::shared_ptr<const WindowClass> anyInstance;
    for (const auto& c : classes) {
        if (!SameName(c->name.c_str(), name)) continue;
        if (c->instance == instance) return c;
        // Remembers the first class of that name from another instance, used only when the given
        // instance has none.
        if (!anyInstance) anyInstance = c;
    }
    return anyInstance;
}

void ResetClasses() { classes.clear(); }

}  // namespace platform

using namespace platform;

BOOL RegisterClass(const WNDCLASS* windowClass) {
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == '\0' ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 0x1000)
        return false;
    if (ShouldFail(Fault::RegisterClass)) return false;
    // A name may be registered once per instance; the same name under another instance is
    // accepted.
    for (const auto& c : classes)
        if (c->instance == windowClass->hInstance && SameName(c->name.c_str(), windowClass->lpszClassName))
            return false;
    auto c = std::make_shared<WindowClass>();
    c->name = windowClass->lpszClassName;
    c->style = windowClass->style;
    c->proc = windowClass->lpfnWndProc;
    c->windowExtra = windowClass->cbWndExtra;
    c->instance = windowClass->hInstance;
    c->icon = windowClass->hIcon;
    c->cursor = windowClass->hCursor;
    c->background = windowClass->hbrBackground;
    classes.push_back(std::move(c));
    return true;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if ((*it)->instance != instance || !SameName((*it)->name.c_str(), className)) continue;
        // A class stays while windows of it exist.
        if (it->use_count() > 1) return false;
        classes.erase(it);
        return true;
    }
    return false;
}
