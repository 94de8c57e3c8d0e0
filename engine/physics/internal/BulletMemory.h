#pragma once
// Internal to engine/physics: where Bullet's memory comes from.
//
// Bullet allocates small arrays whenever two objects start to meet (a compound's list of child
// algorithms, its manifold list, a tree walk's stack) and frees them when they part, through
// its own allocation hook. Blocks of up to 4 KB are served here from arenas in size classes and
// go back to their class when freed, so a pair that forms in play takes the block a parted pair
// left instead of going to the heap; arenas for every class are made when a world is made.
// Larger blocks (the pools and tables Bullet makes at load) come from the heap, one by one.
#include <cstddef>
#include <cstdint>

namespace sl::physics_detail::bullet_memory {

// Points Bullet's allocation hook here; once per process, before a world is made. Blocks Bullet
// took before (from malloc) are given back to free() when they come back.
void Install();
// At least one arena of every size class ready (made now, not in play).
void Reserve();

void* Allocate(size_t bytes);
void Free(void* block);

// Blocks handed out so far, and the heap allocations made for them (arenas and large blocks).
uint64_t BlocksServed();
uint64_t HeapAllocations();

}  // namespace sl::physics_detail::bullet_memory
