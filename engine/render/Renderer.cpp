/*
 * Keeps enabled renderers in a list held by the engine, gives each renderer a material of its own
 * on demand, and works out world boxes for mesh renderers. OnEnable and OnDisable maintain the
 * list that RenderSystem::StepEffects searches for trails.
 */
#include <engine/render/Renderer.h>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Camera.h>
#include <engine/render/Light.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/detail/Defaults.h>
#include <engine/render/detail/Registry.h>

namespace sl {

namespace detail {
RenderLists& Lists(Engine& engine) {
    return engine.GetOrMake<RenderLists>();
}
}  // namespace detail

void Renderer::SetSharedMaterial(const std::shared_ptr<Material>& material) {
    material_ = material;
    ownsMaterial_ = false;
}

const std::shared_ptr<Material>& Renderer::material() {
    // Clones at most once for each assigned material. SetSharedMaterial clears ownsMaterial_, so
    // the next call here clones the new one.
    if (material_ && !ownsMaterial_) {
        material_ = material_->Clone();
        ownsMaterial_ = true;
    }
    return material_;
}

const Material& Renderer::drawMaterial() const {
    return material_ ? *material_ : *detail::DefaultMaterial();
}

void Renderer::OnEnable() {
    detail::Lists(engine()).renderers.Add(this);
}

void Renderer::OnDisable() {
    detail::Lists(engine()).renderers.Remove(this);
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) {
        glm::vec3 p = transform().position();
        return {p, p};
    }
    const Transform& t = transform();
    const Bounds& local = mesh->bounds();
    // Float by float: glm's vector == compares through abs(b - a) <= 0, several times the work.
    const Bounds& kept = boundsLocal_;
    // The box is reused only if both the transform's version and the mesh's local box are
    // unchanged, so swapping the mesh also rebuilds it.
    if (boundsKept_ && boundsTransformVersion_ == t.version() && kept.min.x == local.min.x &&
        kept.min.y == local.min.y && kept.min.z == local.min.z && kept.max.x == local.max.x &&
        kept.max.y == local.max.y && kept.max.z == local.max.z)
        return worldBounds_;
    boundsKept_ = true;
    boundsLocal_ = local;
    boundsTransformVersion_ = t.version();
    const glm::mat4& m = t.localToWorld();
    glm::vec3 center = glm::vec3(m * glm::vec4(local.center(), 1.0f));
    glm::vec3 half = local.size() * 0.5f;
    glm::vec3 extent(0.0f);
    for (int i = 0; i < 3; ++i) {
        // Each column of the matrix is a local axis in world space; absolute values keep opposite
        // signs from cancelling. Half sizes (1, 2, 0) turned 90 degrees about z give (0, 1, 0) * 1
        // + (1, 0, 0) * 2 = (2, 1, 0). Translation is already in the centre.
        extent += glm::abs(glm::vec3(m[i])) * half[i];
    }
    worldBounds_ = {center - extent, center + extent};
    return worldBounds_;
}

SL_REGISTER_COMPONENT(Renderer, "Renderer") {
    type.Property("material", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial);
    SL_FIELD(sortingOrder);
    SL_FIELD(castShadows);
}

SL_REGISTER_COMPONENT(MeshRenderer, "MeshRenderer") {
    type.Base<Renderer>();
    SL_FIELD(mesh);
}

SL_REGISTER_COMPONENT(SkinnedMeshRenderer, "SkinnedMeshRenderer") {
    type.Base<MeshRenderer>();
}

}  // namespace sl
