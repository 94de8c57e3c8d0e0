#pragma once
// The allocation trace's records, shared by the counting hook and the report (bench-internal).
#include <cstddef>

namespace sl::bench::detail {
constexpr int kTraceDepth = 24;
constexpr size_t kTraceRecords = 16384;
struct TraceRecord {
    void* frames[kTraceDepth];
    int depth;
    bool otherThread;
    size_t size;
};
// The records kept (the first kTraceRecords) and how many allocations were recorded in all.
const TraceRecord* TraceRecords();
size_t TraceRecordCount();
}  // namespace sl::bench::detail
