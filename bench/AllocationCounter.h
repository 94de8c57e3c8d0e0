#pragma once
// Counts heap allocations made through operator new in this process (benchmarks only), on every
// thread.
//
// Where they come from: with STUNTLINE_ALLOCATION_TRACE set in the environment, each allocation
// made while an AllocationTrace lives is recorded with its call stack, and at exit the stacks are
// printed to stderr, the most frequent first, with functions, files and lines (through
// addr2line), and a summary by the first frame in the project's own code. Run one benchmark:
//     STUNTLINE_ALLOCATION_TRACE=1 build/ci/bench/game_bench
//         --benchmark_filter='BM_GamePlayAllocationsPerFrame/after_a_lap:0'     (one line)
// Without the variable an AllocationTrace costs one branch and records nothing.
#include <cstdint>

namespace sl::bench {
uint64_t AllocationCount();
// Those made on the calling thread only: the frame's own, without a load's worker threads still
// running (they spill into the first measured frames on a busy machine).
uint64_t AllocationCountOnThisThread();

// Marks the stretch whose allocations are traced (the measured frame). Not nested.
class AllocationTrace {
  public:
    AllocationTrace();
    ~AllocationTrace();
    AllocationTrace(const AllocationTrace&) = delete;
    AllocationTrace& operator=(const AllocationTrace&) = delete;
};
}  // namespace sl::bench
