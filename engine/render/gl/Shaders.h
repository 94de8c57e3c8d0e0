#pragma once
// GLSL sources of the built-in shaders, written once for both GLSL ES 3.00 and GLSL 3.30 core:
// the header (version, precision) and a few #defines are put in front.
#include <string>

#include <engine/render/Shader.h>

namespace sl::gl {

// Attribute locations shared by every vertex layout.
enum Attribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kColor = 3,
    kModel0 = 4,  // 4..7: the per-instance model matrix, a column each
};

std::string ShaderHeader(bool gles);
// `dynamic`: world-space vertices with a colour (particles, trails) instead of instanced meshes.
std::string MeshVertexSource(bool dynamic);
// Variants of a lit shader: `shadows` samples the sun's shadow map; `specular` adds the highlight
// and the sky's reflection of _Specular materials (the low quality goes without: a software
// rasteriser works out both sides of a branch, so even a material without a highlight pays).
std::string MeshFragmentSource(const ShaderInfo& shader, bool shadows = false,
                               bool specular = true);
// Depth only, into the sun's shadow map.
std::string ShadowVertexSource();
std::string ShadowFragmentSource();
// The sky on the far plane, drawn after opaque geometry; `clouds`: with the noise cloud layer.
std::string SkyVertexSource();
std::string SkyFragmentSource(bool clouds);
std::string OverlayVertexSource();
// `slots`: the textures of several overlay draws at once, one on each of kOverlaySlots units,
// chosen per vertex (a software rasteriser samples every slot a pixel, so they are few).
std::string OverlayFragmentSource(bool slots);
constexpr int kOverlaySlots = 4;

}  // namespace sl::gl
