#pragma once
// Counts heap allocations made through operator new in this process (benchmarks only).
#include <cstdint>

namespace sl::bench {
uint64_t AllocationCount();
}  // namespace sl::bench
