#pragma once
// The base of components that draw with a material (MeshRenderer, TrailRenderer). A renderer
// draws while it is enabled and its object is active, for cameras whose culling mask holds its
// object's layer.
//
// Materials: sharedMaterial() is the material as assigned, possibly shared with other renderers.
// material() gives this renderer an instance of its own on first use (a copy of the shared one)
// and returns it from then on; changing it changes only this renderer. Assigning a shared
// material drops the instance.
#include <cstdint>
#include <memory>

#include <engine/core/Component.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>

namespace sl {

enum class RendererKind { Mesh, Trail };

class Renderer : public Component {
  public:
    explicit Renderer(RendererKind kind) : kind_(kind) {}
    RendererKind kind() const { return kind_; }

    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(const std::shared_ptr<Material>& material);
    // This renderer's own instance (made on first call); null while no material is assigned.
    const std::shared_ptr<Material>& material();
    bool hasOwnMaterial() const { return ownsMaterial_; }
    // What is drawn: the instance if any, else the shared material, else the default material.
    const Material& drawMaterial() const;

    // Within a queue, lower orders draw first (before depth sorting of transparent queues).
    int sortingOrder = 0;
    // Opaque and cutout mesh renderers cast a shadow from the sun unless this is off.
    bool castShadows = true;

    void OnEnable() final;
    void OnDisable() final;

    // Registry bookkeeping (private to the renderer's implementation).
    uint32_t registryIndex = UINT32_MAX;

  private:
    RendererKind kind_;
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

}  // namespace sl
