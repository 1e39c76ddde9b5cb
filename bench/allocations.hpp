#pragma once
// The heap allocations of the calling thread so far, counted by the global allocation functions
// that bench/allocations.cpp replaces (tests/support/count_allocations.hpp).
#include <cstddef>

namespace dread::bench {

size_t allocations();

}  // namespace dread::bench
