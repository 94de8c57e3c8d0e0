/*
 * Serves Bullet's memory from size-class arenas, with one process-wide State behind one mutex.
 * Allocate pops a block from its class's free list, calling Grow when that is empty; Free works
 * out from the address alone which arena, and so which class, a block goes back to. Requests above
 * the largest class go to the heap and are listed so that Free can recognise them. Arenas are
 * never given back.
 */
#include <engine/physics/internal/BulletMemory.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

namespace sl::physics_detail::bullet_memory {

namespace {

constexpr std::array<size_t, 8> kClassBytes = {32, 64, 128, 256, 512, 1024, 2048, 4096};
constexpr size_t kArenaBytes = 32 * 1024;

// Lives inside the free block itself, so a list costs no extra memory; the smallest class must
// stay large enough to hold this pointer.
struct FreeBlock {
    FreeBlock* next;
};

struct Arena {
    char* begin;
    char* end;
    size_t sizeClass;
};

// Bullet keeps blocks in objects that outlive any of ours (and may free them during exit), so
// the state is made once and never destroyed.
struct State {
    State() {
        arenas.reserve(64);
        large.reserve(256);
    }
    std::mutex mutex;
    std::array<FreeBlock*, kClassBytes.size()> free{};
    std::array<size_t, kClassBytes.size()> freeCount{};
    std::vector<Arena> arenas;  // sorted by address
    std::vector<void*> large;   // sorted
    uint64_t served = 0;
    uint64_t heap = 0;
};

State& TheState() {
    static State* state = new State;
    return *state;
}

// The smallest class a request fits in; kClassBytes.size() when none.
size_t ClassOf(size_t bytes) {
    // 100 bytes skips 32 and 64 and lands in the 128 class; 0 bytes gets a 32-byte block.
    for (size_t c = 0; c < kClassBytes.size(); ++c) {
        if (bytes <= kClassBytes[c])
            return c;
    }
    return kClassBytes.size();
}

// Call with the mutex held. One arena gives 1024 blocks of 32 bytes, or 8 of 4096.
void Grow(State& s, size_t c) {
    auto* begin = static_cast<char*>(::operator new(kArenaBytes));
    ++s.heap;
    Arena arena{begin, begin + kArenaBytes, c};
    s.arenas.insert(
        std::upper_bound(s.arenas.begin(), s.arenas.end(), arena,
                         [](const Arena& a, const Arena& b) { return a.begin < b.begin; }),
        arena);
    // Carved from the end so that the list hands blocks out in address order.
    const size_t blocks = kArenaBytes / kClassBytes[c];
    for (size_t i = blocks; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(begin + i * kClassBytes[c]);
        block->next = s.free[c];
        s.free[c] = block;
        ++s.freeCount[c];
    }
}

void* BulletAllocate(size_t bytes) {
    return Allocate(bytes);
}
void BulletFree(void* block) {
    Free(block);
}

}  // namespace

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        TheState();
        btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    });
}

void Reserve() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    for (size_t c = 0; c < kClassBytes.size(); ++c) {
        // Tops up a class with less than 16 KB free: three free 4096-byte blocks (12 KB) bring a
        // new arena, four do not.
        if (s.freeCount[c] * kClassBytes[c] < kArenaBytes / 2)
            Grow(s, c);
    }
}

void* Allocate(size_t bytes) {
    State& s = TheState();
    const size_t c = ClassOf(bytes);
    std::lock_guard lock(s.mutex);
    ++s.served;
    if (c == kClassBytes.size()) {
        void* block = ::operator new(bytes);
        ++s.heap;
        s.large.insert(std::upper_bound(s.large.begin(), s.large.end(), block), block);
        return block;
    }
    if (!s.free[c])
        Grow(s, c);
    FreeBlock* block = s.free[c];
    s.free[c] = block->next;
    --s.freeCount[c];
    return block;
}

void Free(void* block) {
    if (!block)
        return;
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    auto* p = static_cast<char*>(block);
    // Finds the first arena that begins after p; the one before it is the only one that can hold
    // p, and its end decides. This relies on Grow keeping arenas sorted.
    auto arena = std::upper_bound(s.arenas.begin(), s.arenas.end(), p,
                                  [](const char* q, const Arena& a) { return q < a.begin; });
    if (arena != s.arenas.begin() && p < std::prev(arena)->end) {
        const size_t c = std::prev(arena)->sizeClass;
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = s.free[c];
        s.free[c] = freed;
        ++s.freeCount[c];
        return;
    }
    // Allocate keeps this list sorted, so a binary search tells whether the block came from
    // operator new.
    auto large = std::lower_bound(s.large.begin(), s.large.end(), block);
    if (large != s.large.end() && *large == block) {
        s.large.erase(large);
        ::operator delete(block);
        return;
    }
    std::free(block);  // taken through Bullet's default hook before Install
}

uint64_t BlocksServed() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.served;
}

uint64_t HeapAllocations() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.heap;
}

}  // namespace sl::physics_detail::bullet_memory
