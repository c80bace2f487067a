// Global memory: blocks of up to 1 MiB, locked to reach their bytes. A block
// that is still locked is not freed, as on the platform.
#include <cstring>
#include <memory>

#include "platform/core/kernel/faults.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/kernel/object_registry.h"
#include "platform/kernel.h"

namespace platform {
namespace {

constexpr DWORD kLargestBlock = 1u << 20;
// Blocks asked for without GMEM_ZEROINIT start with this, so that code which
// forgets the flag shows it.
constexpr unsigned char kUnsetByte = 0xCC;

struct GlobalBlock {
    std::unique_ptr<std::uint8_t[]> bytes;
    int locks = 0;
};

Registry<GlobalBlock>& Blocks() {
    static Registry<GlobalBlock> registry(HandleKind::GlobalMemory);
    return registry;
}

}  // namespace

void ResetGlobalMemory() { Blocks().Clear(); }

int LiveGlobalBlocks() {
    return Blocks().CountIf([](const GlobalBlock&) { return true; });
}

}  // namespace platform

using namespace platform;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (ShouldFail(Fault::GlobalAlloc)) return nullptr;
    if (bytes == 0 || bytes > kLargestBlock) return nullptr;
    auto block = std::make_unique<GlobalBlock>();
    block->bytes = std::make_unique<std::uint8_t[]>(bytes);
    std::memset(block->bytes.get(), (flags & GMEM_ZEROINIT) ? 0 : kUnsetByte, bytes);
    return HGLOBAL::FromWord(Blocks().Add(std::move(block)));
}

void* GlobalLock(HGLOBAL memory) {
    if (ShouldFail(Fault::GlobalLock)) return nullptr;
    GlobalBlock* block = Blocks().Find(memory.Word());
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->bytes.get();
}

// True while the block stays locked.
BOOL GlobalUnlock(HGLOBAL memory) {
    GlobalBlock* block = Blocks().Find(memory.Word());
    if (block == nullptr || block->locks == 0) return false;
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    GlobalBlock* block = Blocks().Find(memory.Word());
    if (block == nullptr) {
        NoteInvalidDelete();
        return memory;
    }
    if (block->locks > 0) return memory;
    Blocks().Remove(memory.Word());
    return nullptr;
}
