#pragma once
// The built-in shaders, by name, and the properties each one reads. Materials name one of these;
// its properties and their defaults come from here. All of them stay inside the OpenGL ES 3.0
// feature set.
//
//   "Lit"              opaque, lit by the directional and ambient light: _MainTex x _Color
//   "Cutout"           as Lit, but a pixel is drawn only where its alpha is above _Cutoff
//                      (so a _Cutoff of 1 or more cuts the whole object away)
//   "Transparent"      lit, alpha blended: _MainTex x _Color x _TintColor (either alpha fades it)
//   "Unlit"            opaque: _MainTex x _Color
//   "UnlitTransparent" alpha blended, unlit: _MainTex x _Color x _TintColor
//   "Particles"        alpha blended, unlit: _MainTex x _TintColor x particle colour
//   "ParticlesAdditive" the same, added to what is behind
//   "Sky"              the background: a gradient from _GroundColor through _HorizonColor to
//                      _TopColor (_Exponent shapes the upper half), with a sun disc of _SunSize
//                      (radians; 0 = none) in _SunColor opposite the directional light, and
//                      clouds overhead in _CloudColor covering _CloudColor.a of the sky
//                      (0 = none; _CloudScale: how many to a stretch of sky)
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace sl {

// Drawing order: lower first. Transparent queues (>= Transparent) are sorted back to front.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
}  // namespace RenderQueue

enum class BlendMode { Opaque, Alpha, Additive };
enum class PropertyType { Color, Float, Texture };

struct ShaderProperty {
    std::string name;
    PropertyType type = PropertyType::Color;
    glm::vec4 defaultValue{1.0f};  // a float uses x; a texture's default is white
};

struct ShaderInfo {
    std::string name;
    int id = 0;  // index in the catalogue
    int queue = RenderQueue::Geometry;
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    bool lit = false;
    bool cutout = false;
    bool vertexColor = false;  // particles and trails
    bool sky = false;
    bool cullBack = true;
    std::vector<ShaderProperty> properties;

    const ShaderProperty* FindProperty(std::string_view property) const;
};

// Null for an unknown name.
const ShaderInfo* FindShader(std::string_view name);
const std::vector<ShaderInfo>& AllShaders();

}  // namespace sl
