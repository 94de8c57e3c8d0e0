#include <engine/render/Overlay.h>

#include <algorithm>

#include <engine/core/Engine.h>

namespace sl {

Overlay& Overlay::Of(Engine& engine) {
    return engine.GetOrMake<Overlay>();
}

void Overlay::Add(const Texture* texture, const OverlayVertex* vertices, size_t count, int order) {
    count -= count % 3;
    if (!vertices || count == 0)
        return;
    // Consecutive submissions with the same texture and order share a batch.
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.texture == texture && last.order == order &&
            last.firstVertex + last.vertexCount == vertices_.size()) {
            last.vertexCount += count;
            vertices_.insert(vertices_.end(), vertices, vertices + count);
            return;
        }
    }
    batches_.push_back({texture, order, vertices_.size(), count});
    vertices_.insert(vertices_.end(), vertices, vertices + count);
}

std::vector<Overlay::Batch> Overlay::SortedBatches() const {
    std::vector<Batch> out;
    SortedBatches(out);
    return out;
}

void Overlay::SortedBatches(std::vector<Batch>& out) const {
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
    vertices_.clear();
    batches_.clear();
}

}  // namespace sl
