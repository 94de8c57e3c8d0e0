#pragma once
// Draws a mesh with a material at its object's transform. A SkinnedMeshRenderer is drawn the same
// way (there is no skinning); particle emitters treat its mesh as a surface like any other.
#include <memory>

#include <engine/render/Mesh.h>
#include <engine/render/Renderer.h>

namespace sl {

class MeshRenderer : public Renderer {
  public:
    MeshRenderer() : Renderer(RendererKind::Mesh) {}

    std::shared_ptr<Mesh> mesh;

    // World-space bounds of the mesh (axis aligned around the transformed local box). Kept
    // until the transform (or an ancestor's) or the mesh's bounds change: most of a course
    // stands still, and culling asks for every renderer's bounds twice a frame.
    Bounds worldBounds() const;

  private:
    mutable Bounds worldBounds_;
    mutable Bounds boundsLocal_;  // the mesh's bounds they were made from
    mutable uint64_t boundsTransformVersion_ = 0;
    mutable bool boundsKept_ = false;
};

class SkinnedMeshRenderer : public MeshRenderer {};

}  // namespace sl
