#pragma once
// The render components that are enabled on active objects, kept up to date by their
// OnEnable/OnDisable, so a frame never walks every component of the scene.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace sl {
class Engine;
class Renderer;
class Camera;
class Light;
class ParticleSystem;
class RenderSettings;
}  // namespace sl

namespace sl::detail {

// Unordered: removal swaps the last entry in.
template <class T>
class Registry {
  public:
    void Add(T* item) {
        if (item->registryIndex != UINT32_MAX)
            return;
        item->registryIndex = static_cast<uint32_t>(items_.size());
        items_.push_back(item);
        ++version_;
    }
    void Remove(T* item) {
        uint32_t i = item->registryIndex;
        if (i == UINT32_MAX || i >= items_.size() || items_[i] != item)
            return;
        items_[i] = items_.back();
        items_[i]->registryIndex = i;
        items_.pop_back();
        item->registryIndex = UINT32_MAX;
        ++version_;
    }
    const std::vector<T*>& items() const { return items_; }
    // Moves on every addition and removal: lists made from the items compare it.
    uint64_t version() const { return version_; }

  private:
    std::vector<T*> items_;
    uint64_t version_ = 0;
};

// In the order they were enabled.
template <class T>
class OrderedRegistry {
  public:
    void Add(T* item) {
        if (std::find(items_.begin(), items_.end(), item) == items_.end())
            items_.push_back(item);
    }
    void Remove(T* item) {
        items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    }
    const std::vector<T*>& items() const { return items_; }

  private:
    std::vector<T*> items_;
};

// One engine's lists, made with it (components reach theirs through engine()).
struct RenderLists {
    Registry<Renderer> renderers;
    Registry<ParticleSystem> particleSystems;
    OrderedRegistry<Camera> cameras;
    OrderedRegistry<Light> lights;
    OrderedRegistry<RenderSettings> settings;
};
RenderLists& Lists(Engine& engine);

}  // namespace sl::detail
