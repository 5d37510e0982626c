#pragma once

// Counts the heap allocations of the whole program: a binary that links counting_new.cpp has the
// global operator new replaced by one that counts. For checks that a frame allocates nothing and
// for the allocation figures of the benches.

#include <cstdint>

namespace test {

// Allocations through operator new since the program started.
std::uint64_t allocationCount();

}  // namespace test
