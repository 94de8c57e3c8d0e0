/*
 * Tells a registry about the render module's types in one call, with no state of its own.
 */
#include <engine/render/RenderModule.h>

#include <engine/render/Camera.h>
#include <engine/render/Light.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/RenderTarget.h>
#include <engine/render/Renderer.h>
#include <engine/render/Sprite.h>
#include <engine/render/Texture.h>
#include <engine/render/TrailRenderer.h>

namespace sl {

void RegisterRender(Registry& registry) {
    // The types are template arguments, so the list is fixed at compile time; a new type goes
    // here, with its header above.
    registry.Add<sl::RenderTarget, sl::Camera, sl::Light, sl::Material, sl::Mesh,
                 sl::ParticleSystem, sl::TrailRenderer, sl::RenderSettings, sl::Renderer,
                 sl::MeshRenderer, sl::SkinnedMeshRenderer, sl::Sprite, sl::Texture>();
}

}  // namespace sl
