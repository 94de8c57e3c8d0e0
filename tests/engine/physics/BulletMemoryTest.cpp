#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <engine/physics/internal/BulletMemory.h>

#include "PhysicsWorld.h"

namespace sl::test {
namespace {

namespace memory = physics_detail::bullet_memory;

TEST(BulletMemory, FreedBlocksAreHandedOutAgainWithoutTheHeap) {
    memory::Reserve();
    const uint64_t heap = memory::HeapAllocations();
    // Sizes across the classes, held at once and written whole: no two overlap.
    const std::vector<size_t> sizes = {1, 31, 32, 33, 100, 500, 1000, 2048, 3000, 4096};
    std::vector<void*> held;
    for (size_t i = 0; i < sizes.size(); ++i) {
        void* p = memory::Allocate(sizes[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << sizes[i] << " bytes";
        std::memset(p, static_cast<int>(i + 1), sizes[i]);
        held.push_back(p);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(held[i]);
        for (size_t b = 0; b < sizes[i]; ++b)
            ASSERT_EQ(bytes[b], i + 1) << "block of " << sizes[i] << " overwritten at " << b;
    }
    // Pairs forming and parting: the same few blocks over and over.
    void* last = held[4];
    memory::Free(last);
    for (int round = 0; round < 1000; ++round) {
        void* p = memory::Allocate(100);
        EXPECT_EQ(p, last) << "round " << round << ": the block just freed";
        memory::Free(p);
    }
    held.erase(held.begin() + 4);
    for (void* p : held) memory::Free(p);
    EXPECT_EQ(memory::HeapAllocations(), heap) << "the reserved arenas were enough";
}

TEST(BulletMemory, LargeBlocksAndBlocksFromBeforeComeBackSafely) {
    void* large = memory::Allocate(100000);
    ASSERT_NE(large, nullptr);
    std::memset(large, 7, 100000);
    memory::Free(large);
    // Bullet may hold blocks from malloc taken before the hook was ours.
    void* before = std::malloc(48);
    ASSERT_NE(before, nullptr);
    memory::Free(before);
    memory::Free(nullptr);
}

// The library's own allocations go through the blocks: a body skimming a road of short slabs
// (a hair above them, so that nothing slows it) meets a new slab and leaves an old one every
// few steps, and after the first ones it takes nothing more from the heap.
TEST(BulletMemory, PairsFormingInPlayTakeNoHeap) {
    PhysicsWorld world;
    for (int i = 0; i < 60; ++i)
        world.StaticBox("Slab" + std::to_string(i), {0, -0.5f, 2.0f * i}, {6, 1, 2});
    Rigidbody* box = world.DynamicBox("Crate", {0, 0.52f, 1}, {1, 1, 1}, 10.0f);
    box->useGravity = false;
    box->SetVelocity({0, 0, 12});
    world.Simulate(0.5);
    const uint64_t served = memory::BlocksServed();
    const uint64_t heap = memory::HeapAllocations();
    world.Simulate(2.5);
    EXPECT_GT(box->object().transform().position().z, 30.0f) << "it slid over many slabs";
    EXPECT_GT(memory::BlocksServed(), served) << "Bullet's allocations come through the blocks";
    EXPECT_EQ(memory::HeapAllocations(), heap);
}

}  // namespace
}  // namespace sl::test
