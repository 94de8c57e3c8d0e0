/*
 * Replaces the global operator new and delete to count heap allocations, in total and per thread,
 * and to record their call stacks on demand. Each operator new raises both counters and then looks
 * at a flag that a living AllocationTrace sets when the environment asks for it. While the flag is
 * up, the stack goes into a fixed array that the report reads later.
 */
#include "AllocationCounter.h"

#include "AllocationTraceRecords.h"

#include <execinfo.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

// No standard container in this file: the compiler would see their deletes meet the free below.

namespace {
std::atomic<uint64_t> gAllocations{0};

using sl::bench::detail::kTraceDepth;
using sl::bench::detail::kTraceRecords;
using sl::bench::detail::TraceRecord;
// Fixed storage: recording must not allocate.
TraceRecord gRecords[kTraceRecords];
std::atomic<size_t> gRecorded{0};
std::atomic<bool> gArmed{false};
pthread_t gArmingThread;
thread_local bool tRecording = false;
thread_local uint64_t tAllocations = 0;

bool TraceWanted() {
    static const bool wanted = std::getenv("STUNTLINE_ALLOCATION_TRACE") != nullptr;
    return wanted;
}

// Kept out of line so that it has a stack frame of its own, which the report counts on when it
// skips two hook frames.
[[gnu::noinline]] void RecordAllocation(size_t size) {
    // If backtrace itself allocates, it comes back here through operator new; this flag ends the
    // recursion.
    if (tRecording)
        return;
    tRecording = true;
    // The index keeps growing past the array, so the total stays right while only the first 16384
    // calls get a slot.
    const size_t i = gRecorded.fetch_add(1, std::memory_order_relaxed);
    if (i < kTraceRecords) {
        TraceRecord& r = gRecords[i];
        r.depth = backtrace(r.frames, kTraceDepth);
        r.size = size;
        r.otherThread = !pthread_equal(pthread_self(), gArmingThread);
    }
    tRecording = false;
}

}  // namespace

namespace sl::bench {
uint64_t AllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

uint64_t AllocationCountOnThisThread() {
    return tAllocations;
}

namespace detail {
const TraceRecord* TraceRecords() {
    return gRecords;
}
size_t TraceRecordCount() {
    return gRecorded.load();
}
}  // namespace detail

AllocationTrace::AllocationTrace() {
    if (!TraceWanted())
        return;
    // The first backtrace loads the unwinder, which allocates: before the stretch, not in it.
    void* warm[2];
    backtrace(warm, 2);
    gArmingThread = pthread_self();
    gArmed.store(true, std::memory_order_release);
}

AllocationTrace::~AllocationTrace() {
    gArmed.store(false, std::memory_order_release);
}
}  // namespace sl::bench

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
    if (gArmed.load(std::memory_order_relaxed)) [[unlikely]]
        RecordAllocation(size);
    // malloc(0) may return null, which would pass for a failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
