/*
 * Hands benchmarks a running allocation total, which they compare before and after a frame.
 */
#include "bench/allocations.hpp"

#include "tests/support/count_allocations.hpp"

size_t dread::bench::allocations() { return counting::allocations; }
