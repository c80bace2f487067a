// GetSystemMenu, EnableMenuItem and GetMenuState over the one kind of menu
// the program meets: a window's copy of the standard system menu.
#include "platform/core/dialog/system_menu.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/user.h"

namespace platform {
namespace {

// Keeps a private system menu for each window that asks for one, and lets its items be greyed by
// command. GetSystemMenu creates the copy, stores it by window and registers its address in the
// handle table; EnableMenuItem and GetMenuState go from the menu handle back to it through that
// table. The map owns the menus and the table merely points at them, so both must be updated
// together, which Drop does. The frame code learns about Close through IsCloseDisabled and is
// repainted when that may have changed.
struct MenuItem {
    UINT command;
    UINT state;  // MF_GRAYED and MF_DISABLED bits
};

struct Menu {
    std::vector<MenuItem> items;
    WORD handle = 0;
};

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;
constexpr UINT kAbsent = 0xFFFF;

// Copies by window handle. An entry stays valid only while the handle table
// still maps its menu handle to its own object: a fresh platform start clears
// the table, and stale copies are then found out and dropped.
std::map<WORD, std::unique_ptr<Menu>>& Copies() {
    static std::map<WORD, std::unique_ptr<Menu>> copies;
    return copies;
}

bool IsLive(const Menu& menu) {
    // Compares addresses as well as looking up the handle, since after a table reset the same
    // number may belong to a newer menu.
    return Handles().Find(menu.handle, HandleKind::Menu) == &menu;
}

void Drop(std::map<WORD, std::unique_ptr<Menu>>::iterator it) {
    // The handle is removed only if it is still this menu's own, or another menu would lose its
    // entry. This must precede the erase, which destroys the menu being read.
    if (IsLive(*it->second)) Handles().Remove(it->second->handle);
    Copies().erase(it);
}

Menu* CopyOf(HWND window) {
    auto it = Copies().find(window.Word());
    if (it == Copies().end()) return nullptr;
    if (!IsLive(*it->second) || !IsWindow(window)) {
        Drop(it);
        return nullptr;
    }
    return it->second.get();
}

void DropDeadCopies() {
    for (auto it = Copies().begin(); it != Copies().end();) {
        // Taken before Drop, because erasing an element invalidates its iterator; the other map
        // iterators stay valid.
        auto next = std::next(it);
        if (!IsLive(*it->second) || !IsWindow(HWND::FromWord(it->first))) Drop(it);
        it = next;
    }
}


Menu* MenuOf(HMENU handle) {
    return static_cast<Menu*>(Handles().Find(handle.Word(), HandleKind::Menu));
}

MenuItem* ItemOf(Menu* menu, UINT command) {
    if (!menu) return nullptr;
    for (MenuItem& item : menu->items)
        if (item.command == command) return &item;
    return nullptr;
}

}  // namespace

bool IsCloseDisabled(HWND window) {
    // A window without a copy passes null through ItemOf and comes out as not disabled. CopyOf may
    // also drop a dead copy on the way.
    MenuItem* close = ItemOf(CopyOf(window), SC_CLOSE);
    return close && (close->state & kStateBits) != 0;
}

void ForgetSystemMenu(HWND window) {
    auto it = Copies().find(window.Word());
    if (it != Copies().end()) Drop(it);
}

void ResetSystemMenus() {
    while (!Copies().empty()) Drop(Copies().begin());
}

}  // namespace platform

using namespace platform;

HMENU GetSystemMenu(HWND window, BOOL revert) {
    DropDeadCopies();
    if (revert) {
        ForgetSystemMenu(window);
        return nullptr;
    }
    if (!IsWindow(window) || !(GetWindowLong(window, GWL_STYLE) & WS_SYSMENU)) return nullptr;
    if (Menu* copy = CopyOf(window)) return HMENU::FromWord(copy->handle);

    auto menu = std::make_unique<Menu>();
    menu->items = {{SC_RESTORE, MF_GRAYED}, {SC_MOVE, 0},         {SC_SIZE, MF_GRAYED},
                   {SC_MINIMIZE, MF_GRAYED}, {SC_MAXIMIZE, MF_GRAYED}, {SC_CLOSE, 0},
                   {SC_TASKLIST, 0}};
    menu->handle = Handles().Add(HandleKind::Menu, menu.get());
    if (menu->handle == 0) return nullptr;
    HMENU result = HMENU::FromWord(menu->handle);
    Copies()[window.Word()] = std::move(menu);
    return result;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* target = MenuOf(menu);
    MenuItem* entry = ItemOf(target, item);
    if (!entry) return -1;
    UINT previous = entry->state;
    entry->state = flags & kStateBits;
    return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU menu, UINT item, UINT /*flags: by command only*/) {
    MenuItem* entry = ItemOf(MenuOf(menu), item);
    return entry ? entry->state : kAbsent;
}
