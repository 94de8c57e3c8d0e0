#pragma once
// The GL objects of one device, in one pool per kind of resource. A slot carries a generation
// that moves on when the slot is freed, so a handle to a freed slot no longer finds anything even
// after the slot holds something else. Destroying the pools deletes every GL object left in them
// (the device's context must still be current). Private to engine/render.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <engine/render/GpuResource.h>

namespace sl::gl {

struct TextureObject {
    uint32_t texture = 0;
    uint64_t version = 0;  // of the asset's pixels it holds
};

struct MeshObject {
    uint32_t vertexArray = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint64_t version = 0;
};

struct TargetObject {
    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t depth = 0;    // 0: no depth buffer
    uint64_t version = 0;  // of the target's size
};

// Slots of T with generations; a freed slot is used again, under a new generation.
template <class T>
class Pool {
  public:
    struct Entry {
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    Entry Add(const T& object) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = object;
        slot.used = true;
        ++live_;
        return {index, slot.generation};
    }

    // Null for a freed slot, an old generation or an index past the end.
    T* Get(uint32_t index, uint32_t generation) {
        if (index >= slots_.size())
            return nullptr;
        Slot& slot = slots_[index];
        return slot.used && slot.generation == generation ? &slot.object : nullptr;
    }

    // Takes the object out of its slot; false when the handle finds nothing.
    bool Take(uint32_t index, uint32_t generation, T& out) {
        T* object = Get(index, generation);
        if (!object)
            return false;
        out = *object;
        Slot& slot = slots_[index];
        slot.used = false;
        slot.object = {};
        if (++slot.generation == 0)  // 0 is never handed out
            slot.generation = 1;
        free_.push_back(index);
        --live_;
        return true;
    }

    size_t live() const { return live_; }

    template <class F>
    void ForEachLive(F&& f) {
        for (Slot& slot : slots_) {
            if (slot.used)
                f(slot.object);
        }
    }

  private:
    struct Slot {
        T object{};
        uint32_t generation = 1;
        bool used = false;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

template <GpuPool Kind>
struct PoolObject;
template <>
struct PoolObject<GpuPool::Texture> {
    using type = TextureObject;
};
template <>
struct PoolObject<GpuPool::Mesh> {
    using type = MeshObject;
};
template <>
struct PoolObject<GpuPool::Target> {
    using type = TargetObject;
};

class ResourcePools : public std::enable_shared_from_this<ResourcePools> {
  public:
    // `device`: the owning device's serial, never 0.
    explicit ResourcePools(uint32_t device) : device_(device) {}
    ~ResourcePools();
    ResourcePools(const ResourcePools&) = delete;
    ResourcePools& operator=(const ResourcePools&) = delete;

    uint32_t device() const { return device_; }

    // The resource's object in these pools; null when it has none here, or a stale handle.
    template <GpuPool Kind>
    typename PoolObject<Kind>::type* Find(const GpuResource<Kind>& resource) {
        const GpuHandle<Kind>& h = resource.handle_;
        return h.device == device_ ? pool<Kind>().Get(h.index, h.generation) : nullptr;
    }

    // Puts `object` (just made on this device) in a new slot and points the resource at it. A
    // copy the resource still had here is freed first; one on another device is left to that
    // device, which frees it when it goes.
    template <GpuPool Kind>
    typename PoolObject<Kind>::type& Adopt(GpuResource<Kind>& resource,
                                           const typename PoolObject<Kind>::type& object) {
        if (resource.handle_.device == device_)
            Free(resource);
        auto entry = pool<Kind>().Add(object);
        resource.handle_ = {device_, entry.index, entry.generation};
        resource.pools_ = weak_from_this();
        return *pool<Kind>().Get(entry.index, entry.generation);
    }

    // Deletes the resource's GL objects if they are here and forgets the handle.
    template <GpuPool Kind>
    void Free(GpuResource<Kind>& resource) {
        const GpuHandle<Kind>& h = resource.handle_;
        typename PoolObject<Kind>::type object;
        if (h.device == device_ && pool<Kind>().Take(h.index, h.generation, object))
            Delete(object);
        resource.handle_ = {};
        resource.pools_.reset();
    }

    LiveGpuResources live() const { return {textures_.live(), meshes_.live(), targets_.live()}; }

  private:
    template <GpuPool Kind>
    Pool<typename PoolObject<Kind>::type>& pool() {
        if constexpr (Kind == GpuPool::Texture)
            return textures_;
        else if constexpr (Kind == GpuPool::Mesh)
            return meshes_;
        else
            return targets_;
    }
    static void Delete(const TextureObject& o);
    static void Delete(const MeshObject& o);
    static void Delete(const TargetObject& o);

    uint32_t device_;
    Pool<TextureObject> textures_;
    Pool<MeshObject> meshes_;
    Pool<TargetObject> targets_;
};

}  // namespace sl::gl
