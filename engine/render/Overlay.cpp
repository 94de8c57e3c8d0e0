#include <engine/render/Overlay.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <engine/core/Engine.h>

namespace sl {

Overlay& Overlay::Of(Engine& engine) {
    return engine.GetOrMake<Overlay>();
}

Overlay::Overlay() {
    vertices_.resize(8192);
    batches_.reserve(256);
}

namespace {
// OverlayVertex is plain floats; its members' copy constructors (glm's, user-provided under
// GLM_FORCE_CTOR_INIT) only copy them, so a byte copy is the same copy.
static_assert(std::is_standard_layout_v<OverlayVertex> &&
              sizeof(OverlayVertex) == 8 * sizeof(float));
}  // namespace

void Overlay::Add(const Texture* texture, const OverlayVertex* vertices, size_t count, int order) {
    count -= count % 3;
    if (!vertices || count == 0)
        return;
    const size_t first = used_;
    if (vertices_.size() < first + count)
        vertices_.resize(std::max(first + count, vertices_.size() * 2));
    std::memcpy(static_cast<void*>(vertices_.data() + first), vertices,
                count * sizeof(OverlayVertex));
    used_ += count;
    // Consecutive submissions with the same texture and order share a batch.
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.texture == texture && last.order == order &&
            last.firstVertex + last.vertexCount == first) {
            last.vertexCount += count;
            return;
        }
    }
    batches_.push_back({texture, order, first, count});
}

std::vector<Overlay::Batch> Overlay::SortedBatches() const {
    std::vector<Batch> out;
    SortedBatches(out);
    return out;
}

void Overlay::SortedBatches(std::vector<Batch>& out) const {
    if (out.capacity() < batches_.capacity())
        out.reserve(batches_.capacity());  // as much room as the overlay's own list, once
    out.assign(batches_.begin(), batches_.end());
    // Insertion sort: stable like std::stable_sort without its heap buffer; a frame has few
    // batches.
    for (size_t i = 1; i < out.size(); ++i) {
        Batch b = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1].order > b.order; --j) out[j] = out[j - 1];
        out[j] = b;
    }
}

void Overlay::Clear() {
    used_ = 0;
    batches_.clear();
}

}  // namespace sl
