#pragma once
// Counts heap allocations made through operator new in this process (benchmarks only), and
// those other allocators report with NoteAllocation.
#include <cstdint>

namespace sl::bench {
uint64_t AllocationCount();
void NoteAllocation();
}  // namespace sl::bench
