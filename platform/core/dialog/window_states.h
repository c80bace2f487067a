// Per-window state of a control class, kept by window handle from WM_CREATE
// to WM_NCDESTROY and forgotten when the platform starts afresh (Clear).
#pragma once

#include <map>

#include "platform/types.h"

namespace platform {

template <class State>
class WindowStates {
public:
    // A fresh state for a window being created (a stale one is replaced).
    State& Create(HWND window) { return states_[window.Word()] = State{}; }
    State* Find(HWND window) {
        auto it = states_.find(window.Word());
        return it == states_.end() ? nullptr : &it->second;
    }
    void Erase(HWND window) { states_.erase(window.Word()); }
    void Clear() { states_.clear(); }

private:
    std::map<WORD, State> states_;
};

}  // namespace platform
