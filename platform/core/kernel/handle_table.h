// The platform's handle table: every window, context, GDI object, menu, icon
// and memory block has a 16-bit handle here. A handle names one object for its
// whole life and is not reused while other numbers are free, so a stale handle
// is found out instead of reaching a new object.
#pragma once

#include <cstdint>
#include <array>

namespace platform {

enum class HandleKind : std::uint8_t {
    Free,
    Instance,
    Window,
    MemoryDC,
    WindowDC,
    Bitmap,
    Brush,
    Font,
    Menu,
    Icon,
    Cursor,
    GlobalMemory,
};

class HandleTable {
public:
    // The whole table is there from the start, zeroed (every entry free), so
    // that no handle needs memory: running short of it never fails a tick or
    // a prompt, and a lookup is one indexed load with no bounds to check, a
    // 16-bit handle being an index of it. The one table lives in zeroed
    // static storage, whose pages count only once a handle reaches them;
    // since numbers are handed out in turn, a long lock reaches them all:
    // kinds and objects are kept apart, so that an entry takes 9 bytes
    // rather than a padded 16.
    constexpr HandleTable() = default;

    // A new handle for object, 0 when all 65535 are in use.
    std::uint16_t Add(HandleKind kind, void* object);
    void Remove(std::uint16_t handle);
    // The object, or nullptr when handle is not a live handle of that kind
    // (entry 0, the empty handle, is always free). Here, to be inlined: every
    // call of the platform looks up a handle or two.
    void* Find(std::uint16_t handle, HandleKind kind) const {
        return kinds_[handle] == kind ? objects_[handle] : nullptr;
    }
    // The kind of a handle (Free for none), for lookups that take either of two kinds.
    HandleKind KindOf(std::uint16_t handle) const { return kinds_[handle]; }
    void* ObjectOf(std::uint16_t handle) const { return objects_[handle]; }
    int CountOf(HandleKind kind) const;
    void Clear();

private:
    static constexpr std::uint32_t kHandleCount = 0x10000;
    std::array<HandleKind, kHandleCount> kinds_{};
    std::array<void*, kHandleCount> objects_{};
    // Both start at zero, so that the one table lies in .bss, not in the
    // program file: numbers 1 to handedOut_ have been handed out once; once
    // all have, next_ is the number to try first (0 standing for 1).
    std::uint32_t handedOut_ = 0;
    std::uint16_t next_ = 0;
};

// The one table.
extern constinit HandleTable handleTable;
inline HandleTable& Handles() { return handleTable; }

}  // namespace platform
