#include <engine/render/gl/Shaders.h>

namespace sl::gl {

std::string ShaderHeader(bool gles) {
    if (gles) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

std::string MeshVertexSource(bool dynamic) {
    std::string s = dynamic ? "#define DYNAMIC 1\n" : "";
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
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
#ifdef DYNAMIC
    vec4 world = vec4(a_position, 1.0);
    v_normal = vec3(0.0, 1.0, 0.0);
#else
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // The cofactor matrix: the inverse transpose up to a scale, which the normalisation drops.
    vec3 c0 = a_model0.xyz, c1 = a_model1.xyz, c2 = a_model2.xyz;
    v_normal = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * a_normal;
#endif
    v_uv = vec2(a_uv.x, mix(a_uv.y, 1.0 - a_uv.y, u_flipV));
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";
    return s;
}

std::string MeshFragmentSource(const ShaderInfo& shader) {
    std::string s;
    if (shader.lit) s += "#define LIT 1\n";
    if (shader.cutout) s += "#define CUTOUT 1\n";
    if (shader.vertexColor) s += "#define VERTEX_COLOR 1\n";
    if (shader.blend == BlendMode::Opaque) s += "#define OPAQUE 1\n";
    if (shader.FindProperty("_Color")) s += "#define HAS_COLOR 1\n";
    if (shader.FindProperty("_TintColor")) s += "#define HAS_TINT 1\n";
    s += R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform float _Cutoff;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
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
    float diffuse = max(dot(n, -u_lightDir), 0.0);
    c.rgb *= u_ambient + u_lightColor * diffuse;
#endif
#ifdef OPAQUE
    c.a = 1.0;
#endif
    o_color = c;
}
)";
    return s;
}

std::string SkyVertexSource() {
    return R"(
layout(location = 0) in vec3 a_position;
out vec2 v_ndc;
void main() {
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";
}

std::string SkyFragmentSource() {
    return R"(
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform float u_hasSun;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exponent;
uniform float _SunSize;
uniform vec4 _SunColor;
in vec2 v_ndc;
out vec4 o_color;
void main() {
    vec4 nearP = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
    vec4 farP = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
    vec3 c;
    if (dir.y >= 0.0) {
        float t = 1.0 - pow(1.0 - dir.y, max(_Exponent, 0.01));
        c = mix(_HorizonColor.rgb, _TopColor.rgb, clamp(t, 0.0, 1.0));
    } else {
        c = mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-dir.y * 6.0, 0.0, 1.0));
    }
    if (u_hasSun > 0.5 && _SunSize > 0.0) {
        float angle = acos(clamp(dot(dir, -u_lightDir), -1.0, 1.0));
        float sun = 1.0 - smoothstep(_SunSize * 0.8, _SunSize, angle);
        c = mix(c, _SunColor.rgb, sun);
    }
    o_color = vec4(c, 1.0);
}
)";
}

std::string OverlayVertexSource() {
    return R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
uniform float u_flipV;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = vec2(a_uv.x, mix(a_uv.y, 1.0 - a_uv.y, u_flipV));
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position.xy, 0.0, 1.0);
}
)";
}

std::string OverlayFragmentSource() {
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

}  // namespace sl::gl
