#pragma once
// Materials used when none is assigned.
#include <memory>

#include <engine/render/Material.h>

namespace sl::detail {

const std::shared_ptr<Material>& DefaultMaterial();          // Lit, white
const std::shared_ptr<Material>& DefaultParticleMaterial();  // Particles with a soft dot
const std::shared_ptr<Material>& DefaultSkyMaterial();
const std::shared_ptr<Texture>& ParticleDotTexture();

}  // namespace sl::detail
