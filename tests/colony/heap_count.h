// How many times the test program has taken memory from the heap with new.
#pragma once

#include <atomic>

extern std::atomic<long> heapAllocations;
