/*
 * Builds the GLSL text of the mesh, shadow map, sky and overlay programs as plain strings; no GL
 * call is made and no state is kept, so equal arguments give equal text. A program pairs a vertex
 * source with the fragment source of the same kind, and the two link through outputs and inputs of
 * the same name and type, so a v_ variable has to change on both sides together. Variants come
 * from #define lines put before a shared body, except for the overlay's fragment stage, which has
 * two separate bodies. No source includes ShaderHeader's text, which has to go in front of each
 * stage.
 */
#include <engine/render/gl/Shaders.h>

#include <string>

namespace sl::gl {

// The result must be the very first text of a stage, since GLSL allows only white space and
// comments before #version. It ends in a newline so that a #define placed after it starts on a
// line of its own.
std::string ShaderHeader(bool gles) {
    // GLSL ES gives floats in a fragment shader no default precision, so without these lines its
    // float declarations would not compile. Desktop GLSL needs neither line.
    if (gles)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

// Both variants declare the same inputs and outputs, so either links with any text from
// MeshFragmentSource. The dynamic one takes positions as world space, gives every vertex an upward
// normal and skips the metre-based UVs; u_flipV still applies to both (at 1, a v of 0.25 becomes
// 0.75).
std::string MeshVertexSource(bool dynamic) {
    std::string s = dynamic ? "#define DYNAMIC 1\n" : "";
    // _MetreUV is a mode number held in a float, hence the comparisons halfway between whole
    // numbers; 0 keeps the mesh's own UVs. In mode 1, a box from -0.5 to 0.5 scaled to 10 m along
    // z, with _Tiling 5, gets v from -1 to 1 on top, two repeats, while u runs from 0 to 1 across.
    // The cofactor normal needs no division, so a model flattened along one axis is no special
    // case: a scale of (2, 1, 1) turns the direction (1, 1, 0) into (1, 2, 0).
    s += R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
uniform mat4 u_viewProj;
uniform float u_flipV;
uniform float _MetreUV;
uniform float _Tiling;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec2 uv = a_uv;
#ifdef DYNAMIC
    vec4 world = vec4(a_position, 1.0);
    v_normal = vec3(0.0, 1.0, 0.0);
#else
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // The cofactor matrix: the inverse transpose up to a scale, which the normalisation drops.
    vec3 c0 = a_model0.xyz, c1 = a_model1.xyz, c2 = a_model2.xyz;
    v_normal = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * a_normal;
    float tile = max(_Tiling, 0.01);
    vec3 an = abs(a_normal);
    if (_MetreUV > 2.5) {
        // The mesh's UVs are in metres (generated ribbons): on faces that look up or down, the
        // share of the width across and metres along; on the others metres along and metres
        // down from the face's middle.
        if (an.y > 0.5) uv = vec2(a_uv.x, a_uv.y / tile);
        else uv = vec2(a_uv.x / tile, 0.5 + a_uv.y / tile);
    } else if (_MetreUV > 0.5) {
        // Stretched boxes (track slabs, walls, the ground) keep their texture's size in metres: a
        // face along the box's length repeats every _Tiling metres; the top and bottom span the
        // width once (1), so lane lines stay at the edges and the centre whatever the width, or
        // repeat in metres both ways (2).
        vec3 metres = a_position * vec3(length(c0), length(c1), length(c2));
        if (an.y > 0.5) uv = vec2(_MetreUV > 1.5 ? metres.x / tile : a_position.x + 0.5, metres.z / tile);
        else if (an.x > 0.5) uv = vec2(metres.z / tile, 0.5 - metres.y / tile);
        else uv = vec2(metres.x / tile, 0.5 - metres.y / tile);
    }
#endif
    v_uv = vec2(uv.x, mix(uv.y, 1.0 - uv.y, u_flipV));
    v_color = a_color;
    v_world = world.xyz;
    gl_Position = u_viewProj * world;
}
)";
    return s;
}

// Uses the same locations for position and model columns as the mesh shader, so the same vertex
// arrays can be drawn with it. The world position must be computed as it is there, or shadows
// would drift away from their casters.
std::string ShadowVertexSource() {
    return R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
uniform mat4 u_viewProj;
void main() {
    gl_Position = u_viewProj * (mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0));
}
)";
}

// Reads no texture or alpha and discards nothing, so whatever is drawn with it casts the shadow of
// its full geometry.
std::string ShadowFragmentSource() {
    return R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";
}

namespace {

// The variant's switches, in front of the shared source.
std::string MeshFragmentDefines(const ShaderInfo& shader, bool shadows, bool specular) {
    std::string s;
    // Both switches are dropped for an unlit shader, so all four combinations of the flags give it
    // the same text. In the shadow function the push along the normal is scaled by 1.5 - ndotl:
    // with an offset of 0.1 m, 0.05 m facing the sun and 0.15 m at grazing light. The fade with
    // distance is linear: from 60 m to a reach of 80 m, a point at 70 m keeps half its shadow.
    if (shader.lit && shadows)
        s += "#define SHADOWS 1\n";
    // The highlight's code sits inside the LIT block and uses its normal, light direction and
    // shadow. Its exponent is 2 to the power of 10 * _Smoothness + 1: 2 at smoothness 0, 64 at 0.5
    // and 2048 at 1.
    if (shader.lit && specular)
        s += "#define SPECULAR 1\n";
    // Without LIT the tinted texture colour is written as it is, with no linear conversion,
    // exposure or fog.
    if (shader.lit)
        s += "#define LIT 1\n";
    // The test comes after the tints, so their alpha counts too: a texture alpha of 0.8 under a
    // _Color alpha of 0.5 gives 0.4, which a _Cutoff of 0.5 discards.
    if (shader.cutout)
        s += "#define CUTOUT 1\n";
    if (shader.vertexColor)
        s += "#define VERTEX_COLOR 1\n";
    // Alpha is forced to 1 only at the end of main, after the cut-out test has used the real
    // value.
    if (shader.blend == BlendMode::Opaque)
        s += "#define OPAQUE 1\n";
    // Depends on the property being declared, because a GL uniform that was never set reads as
    // zero and multiplying by it would turn the result black.
    if (shader.FindProperty("_Color"))
        s += "#define HAS_COLOR 1\n";
    if (shader.FindProperty("_TintColor"))
        s += "#define HAS_TINT 1\n";
    // A lit, opaque shader with only _Color, asked for with shadows but no specular, gets SHADOWS,
    // LIT, OPAQUE and HAS_COLOR. Each name is tested on its own, so the order of the lines does
    // not matter.
    return s;
}

// What a mesh fragment reads: the material's and the frame's uniforms, the shadow map and what the
// vertex stage hands on.
constexpr const char* kMeshFragmentInputs = R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform float _Cutoff;
uniform float _Specular;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
uniform float _FogAmount;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_cameraPos;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform float u_exposure;
uniform vec4 u_fogColor;   // rgb: the colour distance fades to (the sky's horizon); a: on
uniform vec2 u_fogParams;  // start (m), density (1/m)
#ifdef SHADOWS
uniform highp sampler2DShadow u_shadowMap;
#endif
uniform mat4 u_shadowMatrix;
uniform vec4 u_shadowParams;  // on, texel size, normal offset (m), fade start (m from the camera)
uniform float u_shadowFar;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
)";

// From the materials' sRGB to linear light, and from linear light to the display.
constexpr const char* kColourFunctions = R"(
// Colours in materials and textures are sRGB; light adds up in linear values.
vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
// A filmic curve from linear light straight to display values (the sRGB encoding is folded into
// it, so there is no power function per pixel): keeps the middle of the range close to the
// material's colour and rolls bright sunlit highlights off instead of clipping them.
vec3 ToDisplay(vec3 x) {
    x = max(x * u_exposure - 0.004, vec3(0.0));
    return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}
)";

// The sun's shadow at this fragment, filtered; fully lit without the SHADOWS variant.
constexpr const char* kShadowFunction = R"(
#ifdef SHADOWS
float Shadow(vec3 n, float ndotl) {
    // Pushed out along the normal, more where the light grazes: no acne, and no gap under the
    // caster as a large depth bias would leave.
    vec3 p = v_world + n * (u_shadowParams.z * (1.5 - ndotl));
    vec4 sc = u_shadowMatrix * vec4(p, 1.0);
    vec3 c = sc.xyz / sc.w * 0.5 + 0.5;
    float t = u_shadowParams.y;
    // Four bilinear comparisons (each a 2x2 percentage-closer filter) a texel and a half apart:
    // a soft edge about three texels wide.
    float lit = texture(u_shadowMap, vec3(c.xy + vec2(-0.75, -0.75) * t, c.z));
    lit += texture(u_shadowMap, vec3(c.xy + vec2(0.75, -0.75) * t, c.z));
    lit += texture(u_shadowMap, vec3(c.xy + vec2(-0.75, 0.75) * t, c.z));
    lit += texture(u_shadowMap, vec3(c.xy + vec2(0.75, 0.75) * t, c.z));
    // Outside the map, and towards the end of the shadows' reach, fully lit.
    vec2 edge = abs(c.xy - 0.5);
    float outside = step(0.5, max(edge.x, edge.y)) + step(1.0, c.z);
    float d = distance(v_world, u_cameraPos);
    float fade = clamp((d - u_shadowParams.w) / max(u_shadowFar - u_shadowParams.w, 1.0) + outside, 0.0, 1.0);
    return mix(lit * 0.25, 1.0, fade);
}
#else
float Shadow(vec3 n, float ndotl) { return 1.0; }
#endif
)";

// The texture, tints and cut-out, then light, highlight and fog for the lit shaders.
constexpr const char* kMeshFragmentMain = R"(
void main() {
    vec4 c = texture(_MainTex, v_uv);
#ifdef HAS_COLOR
    c *= _Color;
#endif
#ifdef HAS_TINT
    c *= _TintColor;
#endif
#ifdef VERTEX_COLOR
    c *= v_color;
#endif
#ifdef CUTOUT
    // Kept only above the threshold, so a threshold of 1 or more cuts everything away.
    if (c.a <= _Cutoff) discard;
#endif
#ifdef LIT
    vec3 n = normalize(v_normal);
    vec3 l = -u_lightDir;
    float ndotl = max(dot(n, l), 0.0);
    vec3 albedo = ToLinear(c.rgb);
    // Hemisphere ambient: the sky's colour from above, the ground's from below.
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    float shadow = Shadow(n, ndotl);
    vec3 rgb = albedo * (ambient + u_lightColor * (ndotl * shadow));
#ifdef SPECULAR
    if (_Specular > 0.0) {
        vec3 v = normalize(u_cameraPos - v_world);
        vec3 h = normalize(l + v);
        float power = exp2(10.0 * _Smoothness + 1.0);
        // Normalised Blinn-Phong: a smoother surface gives a smaller, brighter highlight.
        float spec = exp2(power * log2(max(dot(n, h), 1e-4))) * (power + 8.0) / 25.0;
        float f = 1.0 - max(dot(n, v), 0.0);
        float f2 = f * f;
        float fresnel = 0.04 + 0.96 * f2 * f2 * f;
        rgb += u_lightColor * (spec * _Specular * ndotl * shadow);
        // The sky mirrored at grazing angles, as on a polished body.
        rgb += u_ambientSky * (fresnel * _Specular * _Smoothness * 0.6);
    }
#endif
    rgb += ToLinear(_EmissionColor.rgb) * 4.0;
    c.rgb = ToDisplay(rgb);
    if (u_fogColor.a > 0.5) {
        float d = max(distance(v_world, u_cameraPos) - u_fogParams.x, 0.0) * u_fogParams.y;
        c.rgb = mix(c.rgb, u_fogColor.rgb, (1.0 - exp(-d * d)) * _FogAmount);
    }
#endif
#ifdef OPAQUE
    c.a = 1.0;
#endif
    o_color = c;
}
)";

}  // namespace

std::string MeshFragmentSource(const ShaderInfo& shader, bool shadows, bool specular) {
    // GLSL needs names declared before use, which fixes this order: the switches first, then the
    // uniforms that the functions read, then the functions, then the main that calls them.
    return MeshFragmentDefines(shader, shadows, specular) + kMeshFragmentInputs + kColourFunctions +
           kShadowFunction + kMeshFragmentMain;
}

// The corners in a_position are already clip coordinates, and their z is ignored. Depth comes out
// as exactly 1, so against a buffer cleared to 1 the depth test has to let equal values pass.
std::string SkyVertexSource() {
    // The wider angle comes first in v_sunCos because its cosine is the smaller one and smoothstep
    // needs rising edges: a _SunSize of 0.1 gives about 0.9950 and 0.9968. At size 0 the two would
    // be equal, which is why the fragment stage skips the sun then.
    return R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_invViewProj;
uniform float _SunSize;
out vec3 v_dir;
flat out vec2 v_sunCos;  // cosines of the angles where the sun's disc starts and ends fading
void main() {
    // The view ray through this corner. Both ends are affine in the screen position for a
    // perspective or orthographic view, so the ray interpolates exactly across the screen and no
    // pixel needs the inverse matrix.
    vec4 nearP = u_invViewProj * vec4(a_position.xy, -1.0, 1.0);
    vec4 farP = u_invViewProj * vec4(a_position.xy, 1.0, 1.0);
    v_dir = farP.xyz / farP.w - nearP.xyz / nearP.w;
    v_sunCos = vec2(cos(_SunSize), cos(_SunSize * 0.8));
    // On the far plane: drawn after the opaque geometry, the sky shades only the pixels it shows.
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";
}

std::string SkyFragmentSource(bool clouds) {
    // The three noise weights add up to 1, so n stays between 0 and 1. With a cover of 0.4 clouds
    // start at n = 0.6 and are full at 0.9; with a cover of 0 they would start at 1, so none show.
    std::string s = clouds ? "#define CLOUDS 1\n" : "";
    // With an _Exponent of 2, a ray with dir.y = 0.5 is 75% top colour; below the horizon the
    // ground colour is complete once dir.y reaches -1/6. The repeated squaring makes the glow the
    // 16th power of the cosine to the sun without a pow call.
    s += R"(
uniform vec3 u_lightDir;
uniform float u_hasSun;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exponent;
uniform float _SunSize;
uniform vec4 _SunColor;
uniform vec4 _CloudColor;  // a: how much of the sky the clouds cover (0 = none)
uniform float _CloudScale;
in vec3 v_dir;
flat in vec2 v_sunCos;
out vec4 o_color;
#ifdef CLOUDS
// A lattice hash from a few multiplies and fractions (no sine: a software rasteriser pays dearly
// for one), good enough for soft clouds.
float Hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}
#endif
void main() {
    vec3 dir = normalize(v_dir);
    vec3 c;
    if (dir.y >= 0.0) {
        float t = 1.0 - pow(1.0 - dir.y, max(_Exponent, 0.01));
        c = mix(_HorizonColor.rgb, _TopColor.rgb, clamp(t, 0.0, 1.0));
    } else {
        c = mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-dir.y * 6.0, 0.0, 1.0));
    }
    float toSun = dot(dir, -u_lightDir);
    float sunward = u_hasSun > 0.5 ? max(toSun, 0.0) : 0.0;
    if (u_hasSun > 0.5 && _SunSize > 0.0) {
        float sun = smoothstep(v_sunCos.x, v_sunCos.y, toSun);
        // A glow around the disc, wide and faint.
        float glow = sunward * sunward;
        glow *= glow;
        glow *= glow;
        c += _SunColor.rgb * (glow * glow * 0.35);
        c = mix(c, _SunColor.rgb, sun);
    }
#ifdef CLOUDS
    if (dir.y > 0.0) {
        // Clouds on a layer overhead: flattened towards the horizon, fading into it.
        vec2 p = dir.xz / (dir.y + 0.15) * max(_CloudScale, 0.01);
        float n = Noise(p) * 0.55 + Noise(p * 2.3 + 7.1) * 0.3 + Noise(p * 5.1 + 3.7) * 0.15;
        float cover = clamp(_CloudColor.a, 0.0, 1.0);
        float cloud = smoothstep(1.0 - cover, 1.0 - cover + 0.3, n) * smoothstep(0.0, 0.2, dir.y);
        vec3 shade = _CloudColor.rgb * (0.82 + 0.3 * sunward) - vec3(0.12) * smoothstep(0.6, 1.0, n) * cover;
        c = mix(c, shade, cloud * 0.92);
    }
#endif
    o_color = vec4(c, 1.0);
}
)";
    return s;
}

std::string OverlayVertexSource() {
    // The floor matters for slot -1: -1 + 0.5 is -0.5, which floor takes to -1, while int alone
    // would cut it to 0 and pick the first texture instead of white.
    return R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
uniform float u_flipV;
out vec2 v_uv;
out vec4 v_color;
flat out int v_slot;
void main() {
    v_uv = vec2(a_uv.x, mix(a_uv.y, 1.0 - a_uv.y, u_flipV));
    v_color = a_color;
    // z carries the texture slot (see OverlayFragmentSource); the overlay is flat.
    v_slot = int(floor(a_position.z + 0.5));
    gl_Position = u_viewProj * vec4(a_position.xy, 0.0, 1.0);
}
)";
}

std::string OverlayFragmentSource(bool slots) {
    // This variant has no v_slot input; the vertex stage still writes it, which GLSL allows.
    if (!slots) {
        return R"(
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
}
)";
    }
    // Slot -1: white; 0 and up: one of the textures the draw shares, each on a unit of its own.
    // They have no mipmaps, so level 0 is what any level of detail would read.
    std::string s = "uniform sampler2D u_slots[" + std::to_string(kOverlaySlots) + "];\n";
    s += R"(in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
out vec4 o_color;
void main() {
    vec4 t = vec4(1.0);
)";
    // Written out as one branch per slot because these GLSL versions allow a sampler array to be
    // indexed only by constant expressions, not by v_slot. The explicit level also avoids implicit
    // derivatives, which are undefined inside such branches. A slot that matches no branch leaves
    // t white.
    for (int i = 0; i < kOverlaySlots; ++i) {
        // Slot 0 opens the chain with "if" and slots 1 to 3 follow with "else if", so at most one
        // texture is read per branch taken; there must be at least one slot.
        s += std::string(i == 0 ? "    if" : "    else if") + " (v_slot == " + std::to_string(i) +
             ") t = textureLod(u_slots[" + std::to_string(i) + "], v_uv, 0.0);\n";
    }
    s += R"(    o_color = t * v_color;
}
)";
    return s;
}

}  // namespace sl::gl
