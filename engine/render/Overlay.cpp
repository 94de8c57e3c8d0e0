#include <engine/render/Overlay.h>

#include <algorithm>

namespace sl {

namespace {
struct OverlayFrame {
    std::vector<OverlayVertex> vertices;
    std::vector<Overlay::Batch> batches;
};
OverlayFrame& Frame() {
    static OverlayFrame frame;
    return frame;
}
}  // namespace

void Overlay::Add(const Texture* texture, const OverlayVertex* vertices, size_t count, int order) {
    count -= count % 3;
    if (!vertices || count == 0)
        return;
    auto& f = Frame();
    // Consecutive submissions with the same texture and order share a batch.
    if (!f.batches.empty()) {
        Batch& last = f.batches.back();
        if (last.texture == texture && last.order == order &&
            last.firstVertex + last.vertexCount == f.vertices.size()) {
            last.vertexCount += count;
            f.vertices.insert(f.vertices.end(), vertices, vertices + count);
            return;
        }
    }
    f.batches.push_back({texture, order, f.vertices.size(), count});
    f.vertices.insert(f.vertices.end(), vertices, vertices + count);
}

std::vector<Overlay::Batch> Overlay::SortedBatches() {
    std::vector<Batch> out;
    SortedBatches(out);
    return out;
}

void Overlay::SortedBatches(std::vector<Batch>& out) {
    out.assign(Frame().batches.begin(), Frame().batches.end());
    // Insertion sort: stable like std::stable_sort without its heap buffer; a frame has few
    // batches.
    for (size_t i = 1; i < out.size(); ++i) {
        Batch b = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1].order > b.order; --j) out[j] = out[j - 1];
        out[j] = b;
    }
}

const std::vector<OverlayVertex>& Overlay::vertices() {
    return Frame().vertices;
}

size_t Overlay::batchCount() {
    return Frame().batches.size();
}

void Overlay::Clear() {
    Frame().vertices.clear();
    Frame().batches.clear();
}

}  // namespace sl
