// Per-window state of a control class, kept by window handle from WM_CREATE
// to WM_NCDESTROY and forgotten when the platform starts afresh.
#pragma once

#include <map>

#include "platform/core/window_internal.h"
#include "platform/types.h"

namespace platform {

template <class State>
class WindowStates {
public:
    // A fresh state for a window being created (a stale one is replaced).
    State& Create(HWND window) {
        Hook();
        return states_[window.Word()] = State{};
    }
    State* Find(HWND window) {
        auto it = states_.find(window.Word());
        return it == states_.end() ? nullptr : &it->second;
    }
    void Erase(HWND window) { states_.erase(window.Word()); }

private:
    void Hook() {
        if (hooked_) return;
        hooked_ = true;
        AtCoreReset(&ClearAll);
    }
    static void ClearAll() { states_.clear(); }

    static inline std::map<WORD, State> states_;
    static inline bool hooked_ = false;
};

}  // namespace platform
