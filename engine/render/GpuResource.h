#pragma once
// How a texture, mesh or render target names its copy on the GPU. The GL device owns the GL
// objects, in one pool per kind; an asset keeps only a typed handle into its device's pool and a
// weak link to that pool, never a GL name. A handle carries the serial of the device that made it
// and the generation of its slot, so a handle from an earlier device, or to a slot freed and used
// again, is recognised as stale and refused (the device then makes a fresh copy) instead of
// naming a GL object that is gone or belongs to something else.
//
// Lifetimes: destroying the asset frees its copy on the device if that device still lives;
// destroying the device frees every copy in its pools at once and leaves the handles stale. An
// asset that outlives its device (a cached texture, a builtin mesh) is simply uploaded again by
// the next device that draws it.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sl {

namespace gl {
class Device;
class ResourcePools;
}  // namespace gl

enum class GpuPool : uint8_t { Texture, Mesh, Target };

template <GpuPool Kind>
struct GpuHandle {
    uint32_t device = 0;      // serial of the device that made it; 0: no copy
    uint32_t index = 0;       // slot in that device's pool
    uint32_t generation = 0;  // which use of the slot
    explicit operator bool() const { return device != 0; }
    bool operator==(const GpuHandle&) const = default;
};
using TextureHandle = GpuHandle<GpuPool::Texture>;
using MeshHandle = GpuHandle<GpuPool::Mesh>;
using TargetHandle = GpuHandle<GpuPool::Target>;

// How many copies of assets a device holds.
struct LiveGpuResources {
    size_t textures = 0;
    size_t meshes = 0;
    size_t targets = 0;
    size_t total() const { return textures + meshes + targets; }
    bool operator==(const LiveGpuResources&) const = default;
};

// An asset's link to its GPU copy. Only the device sets it.
template <GpuPool Kind>
class GpuResource {
  public:
    GpuResource() = default;
    ~GpuResource() { Release(); }
    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;

    // Frees the copy now, if its device still lives; the next draw makes a new one.
    void Release();
    // Whether a live device holds a copy (it may be out of date; the device checks that).
    bool live() const { return handle_ && !pools_.expired(); }
    const GpuHandle<Kind>& handle() const { return handle_; }

  private:
    friend class gl::ResourcePools;
    GpuHandle<Kind> handle_;
    std::weak_ptr<gl::ResourcePools> pools_;
};

extern template class GpuResource<GpuPool::Texture>;
extern template class GpuResource<GpuPool::Mesh>;
extern template class GpuResource<GpuPool::Target>;

}  // namespace sl
