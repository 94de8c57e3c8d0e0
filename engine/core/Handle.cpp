#include <engine/core/Handle.h>

#include <cassert>

namespace sl {

HandleTable::HandleTable(uint8_t tag) : tag_(tag == 0 ? 1 : tag) {
    // Slot 0 is never handed out, so an all-zero handle is always empty.
    slots_.push_back({nullptr, FirstGeneration()});
}

HandleId HandleTable::Allocate(void* target) {
    assert(target);
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({nullptr, FirstGeneration()});
    }
    slots_[index].target = target;
    ++live_;
    return {index, slots_[index].generation};
}

void HandleTable::Release(HandleId id) {
    if (!id || id.index >= slots_.size())
        return;
    Slot& s = slots_[id.index];
    if (s.generation != id.generation)
        return;
    s.target = nullptr;
    // The low 24 bits count; the tag stays. They skip 0 so a generation is never 0.
    uint32_t count = (s.generation + 1) & 0xFFFFFFu;
    s.generation = (uint32_t{tag_} << 24) | (count == 0 ? 1u : count);
    free_.push_back(id.index);
    --live_;
}

}  // namespace sl
