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

    // World-space bounds of the mesh (axis aligned around the transformed local box).
    Bounds worldBounds() const;
};

class SkinnedMeshRenderer : public MeshRenderer {};

}  // namespace sl
