#pragma once
// A triangle mesh: positions, normals, uvs and 32-bit indices, with its local bounds. Meshes are
// assets: "builtin:box", "builtin:wedge" (a ramp rising along +z), "builtin:cylinder",
// "builtin:plane" (10 x 10, facing +y), "builtin:sphere" and "builtin:quad" (1 x 1, facing -z,
// towards a camera that looks along +z) are made procedurally; unit size and centred at the
// origin unless said otherwise. Front faces wind counter-clockwise seen from outside.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Asset.h>
#include <engine/core/Result.h>
#include <engine/render/GpuResource.h>

namespace sl {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

class Mesh : public Asset {
  public:
    Mesh() = default;
    ~Mesh() override = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // one per position (filled by RecalculateNormals if empty)
    std::vector<glm::vec2> uvs;      // one per position, or empty
    std::vector<uint32_t> indices;   // triangle list

    // Call after changing the arrays: bounds, the surface table and the GPU copy follow.
    void MarkChanged();
    void RecalculateNormals();
    const Bounds& bounds() const { return bounds_; }
    size_t triangleCount() const { return indices.size() / 3; }
    uint64_t version() const { return version_; }
    float surfaceArea() const;

    // A point on the surface, uniform by area, from three uniform numbers in [0, 1).
    // False for a mesh without triangles.
    bool SampleSurface(float u0, float u1, float u2, glm::vec3& position, glm::vec3& normal) const;

    // The procedural meshes by name ("box", "wedge", ...); null for an unknown name.
    static std::shared_ptr<Mesh> Builtin(std::string_view name);

    // The copy on the GPU (vertex and index buffers), if a device has drawn the mesh.
    const GpuResource<GpuPool::Mesh>& gpu() const { return gpu_; }

  private:
    friend class gl::Device;
    void BuildSurfaceTable() const;

    Bounds bounds_;
    uint64_t version_ = 1;
    mutable std::vector<float> cumulativeArea_;
    mutable uint64_t surfaceVersion_ = 0;
    GpuResource<GpuPool::Mesh> gpu_;
};

}  // namespace sl
