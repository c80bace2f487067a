// Counts the test program's heap allocations, for the test that the colony's
// ticks take none: every new of the program comes through here.
#include "heap_count.h"

#include <cstdlib>
#include <new>

std::atomic<long> heapAllocations{0};

void* operator new(std::size_t size) {
    ++heapAllocations;
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

// The other forms too, so that every block is freed the way it was taken
// (the sanitizer's own forms would otherwise pair with the free above).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++heapAllocations;
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
