/*
 * Describes a collider's shape from its own triangles or from a shared mesh. The setters raise a
 * counter that goes into the description, so changed data shows as a changed version. The
 * description points at the lists without copying them, so the collider or mesh must outlive it.
 */
#include <engine/physics/MeshCollider.h>

#include <engine/core/TypeRegistry.h>
#include <engine/render/Mesh.h>

namespace sl {

void MeshCollider::SetTriangles(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ++version_;
}

void MeshCollider::SetVertices(const std::vector<glm::vec3>& vertices) {
    vertices_ = vertices;
    ++version_;
}

void MeshCollider::SetIndices(const std::vector<uint32_t>& indices) {
    indices_ = indices;
    ++version_;
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeKind::Mesh;
    d.convex = convex;
    if (mesh) {
        // Shifting the collider's counter up 40 bits keeps it clear of small mesh versions:
        // counter 2 and mesh version 5 give 2·2^40 + 5.
        d.meshVersion = (version_ << 40) ^ mesh->version();
        d.vertices = &mesh->positions;
        d.indices = &mesh->indices;
    } else {
        d.meshVersion = version_;
        d.vertices = &vertices_;
        d.indices = &indices_;
    }
    return d;
}

SL_REGISTER_COMPONENT(MeshCollider, "MeshCollider") {
    type.Base<Collider>();
    SL_FIELD(convex);
    SL_FIELD(mesh);
    // Writing through the setters raises the version, which a plain field write would not.
    type.Property("vertices", &MeshCollider::vertices, &MeshCollider::SetVertices);
    type.Property("indices", &MeshCollider::indices, &MeshCollider::SetIndices);
}

}  // namespace sl
