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
