#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <engine/physics/Collider.h>

namespace sl {

class Mesh;

// A triangle mesh in the object's local space (m): a render mesh asset, or else triangles of its
// own (SetTriangles, or the vertices and indices fields). Static colliders use the triangles as
// they are; on a moving body, or with `convex` set, the convex hull of the vertices is used
// instead (Bullet cannot move concave meshes). After editing a mesh in place (Mesh::MarkChanged),
// a static collider takes the new triangles with Refresh().
class MeshCollider : public Collider {
  public:
    bool convex = false;
    std::shared_ptr<Mesh> mesh;  // wins over the collider's own triangles

    // `indices` is a triangle list; without indices every three vertices make a triangle.
    void SetTriangles(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices = {});
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // Content sets the two lists one at a time.
    void SetVertices(const std::vector<glm::vec3>& vertices);
    void SetIndices(const std::vector<uint32_t>& indices);
    size_t triangleCount() const { return indices_.size() / 3; }

    ShapeDesc Describe() const override;

  private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
    uint64_t version_ = 0;
};

}  // namespace sl
