#include <engine/core/Handle.h>

#include <cassert>
#include <vector>

namespace sl {
namespace {
struct Slot {
    void* target = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is never handed out, so an all-zero handle is always empty.
std::vector<Slot> gSlots(1);
std::vector<uint32_t> gFree;
uint32_t gLive = 0;
}  // namespace

HandleId HandleTable::Allocate(void* target) {
    assert(target);
    uint32_t index;
    if (!gFree.empty()) {
        index = gFree.back();
        gFree.pop_back();
    } else {
        index = static_cast<uint32_t>(gSlots.size());
        gSlots.emplace_back();
    }
    gSlots[index].target = target;
    ++gLive;
    return {index, gSlots[index].generation};
}

void HandleTable::Release(HandleId id) {
    if (!id || id.index >= gSlots.size())
        return;
    Slot& s = gSlots[id.index];
    if (s.generation != id.generation)
        return;
    s.target = nullptr;
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    gFree.push_back(id.index);
    --gLive;
}

void* HandleTable::Resolve(HandleId id) {
    if (!id || id.index >= gSlots.size())
        return nullptr;
    const Slot& s = gSlots[id.index];
    return s.generation == id.generation ? s.target : nullptr;
}

uint32_t HandleTable::LiveCount() {
    return gLive;
}

}  // namespace sl
