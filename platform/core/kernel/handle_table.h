// The platform's handle table: every window, context, GDI object, menu, icon
// and memory block has a 16-bit handle here. A handle names one object for its
// whole life and is not reused while other numbers are free, so a stale handle
// is found out instead of reaching a new object.
#pragma once

#include <cstdint>
#include <vector>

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
    // The whole table is allocated at once, so that no later handle needs
    // memory: running short of it never fails a tick or a prompt. Its pages
    // count only once a handle reaches them, and since numbers are handed
    // out in turn, a long lock reaches them all: kinds and objects are kept
    // apart, so that an entry takes 9 bytes rather than a padded 16. It is
    // allocated with the first handle, so that the one table is ready before
    // any code runs and a lookup needs no check that it was made.
    constexpr HandleTable() = default;

    // A new handle for object, 0 when all 65535 are in use.
    std::uint16_t Add(HandleKind kind, void* object);
    void Remove(std::uint16_t handle);
    // The object, or nullptr when handle is not a live handle of that kind.
    // Here, to be inlined: every call of the platform looks up a handle or two.
    void* Find(std::uint16_t handle, HandleKind kind) const {
        if (handle == 0 || handle >= kinds_.size()) return nullptr;
        return kinds_[handle] == kind ? objects_[handle] : nullptr;
    }
    int CountOf(HandleKind kind) const;
    void Clear();

private:
    static constexpr std::uint32_t kHandleCount = 0x10000;
    // entry 0, the empty handle, is there from the first handle on
    std::vector<HandleKind> kinds_;
    std::vector<void*> objects_;
    std::uint16_t next_ = 1;
};

// The one table.
extern constinit HandleTable handleTable;
inline HandleTable& Handles() { return handleTable; }

}  // namespace platform
