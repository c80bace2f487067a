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
    // memory: running short of it never fails a tick or a prompt.
    HandleTable() { entries_.reserve(kHandleCount); }

    // A new handle for object, 0 when all 65535 are in use.
    std::uint16_t Add(HandleKind kind, void* object);
    void Remove(std::uint16_t handle);
    // The object, or nullptr when handle is not a live handle of that kind.
    void* Find(std::uint16_t handle, HandleKind kind) const;
    int CountOf(HandleKind kind) const;
    void Clear();

private:
    struct Entry {
        HandleKind kind = HandleKind::Free;
        void* object = nullptr;
    };
    static constexpr std::uint32_t kHandleCount = 0x10000;
    std::vector<Entry> entries_ = std::vector<Entry>(1);  // entry 0 is the empty handle
    std::uint16_t next_ = 1;
};

HandleTable& Handles();

}  // namespace platform
