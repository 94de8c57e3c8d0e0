#pragma once
// A seam for tests and soak runs: makes the disk under every save file misbehave the way real
// disks do (a full disk, a failing sync), without root rights or a special file system. The store
// opens its files through this layer; with nothing armed it passes every call straight through.
// Main thread only (the store's own rule); the counters are atomics so a helper thread may read.
namespace sl::storefaults {

// The next `count` syncs of a save file (or its log) fail with an I/O error, as an EIO from
// fdatasync does; later ones work again.
void FailSyncs(int count);

// While set, writes, truncations and growing the log's shared index fail for lack of space.
// Reads still work, as they do on a real full disk.
void SetDiskFull(bool full);

// Syncs attempted so far (failed ones included), for tests that check a retry happened.
int SyncCount();

// Back to a disk that works.
void Reset();

}  // namespace sl::storefaults
