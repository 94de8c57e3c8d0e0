/*
 * Builds the table of built-in shaders on first use and answers look-ups by name from it.
 * MakeCatalogue describes each shader as a set of draw states plus its properties, often by
 * copying an earlier entry and changing what differs. The table is constant afterwards, so
 * pointers from FindShader and FindProperty into it stay valid until the program shuts down.
 */
#include <engine/render/Shader.h>

namespace sl {

const ShaderProperty* ShaderInfo::FindProperty(std::string_view property) const {
    for (const auto& p : properties) {
        if (p.name == property)
            return &p;
    }
    return nullptr;
}

namespace {

std::vector<ShaderInfo> MakeCatalogue() {
    const ShaderProperty color{"_Color", PropertyType::Color, {1, 1, 1, 1}};
    const ShaderProperty tint{"_TintColor", PropertyType::Color, {1, 1, 1, 1}};
    const ShaderProperty mainTex{"_MainTex", PropertyType::Texture, {1, 1, 1, 1}};
    const ShaderProperty cutoff{"_Cutoff", PropertyType::Float, {0.5f, 0, 0, 0}};
    // Lit shaders: a highlight of _Specular strength, sharper with _Smoothness (0..1); light of
    // its own in _EmissionColor (lamps); _MetreUV maps the texture in metres, a repeat every
    // _Tiling metres: 1 and 2 by the size of a stretched box (1: once across its top, 2: metres
    // both ways), 3 from a mesh whose UVs are in metres (see the vertex shader).
    const std::vector<ShaderProperty> surface{
        {"_Specular", PropertyType::Float, {0.0f, 0, 0, 0}},
        {"_Smoothness", PropertyType::Float, {0.5f, 0, 0, 0}},
        {"_EmissionColor", PropertyType::Color, {0, 0, 0, 1}},
        {"_MetreUV", PropertyType::Float, {0.0f, 0, 0, 0}},
        {"_Tiling", PropertyType::Float, {4.0f, 0, 0, 0}},
        // How much of the distance fog takes the surface: less for far scenery that should still
        // show as a silhouette.
        {"_FogAmount", PropertyType::Float, {1.0f, 0, 0, 0}},
    };
    // Takes its list by value and appends the shared lit properties after the shader's own.
    auto withSurface = [&](std::vector<ShaderProperty> props) {
        props.insert(props.end(), surface.begin(), surface.end());
        return props;
    };

    std::vector<ShaderInfo> all;
    auto add = [&](ShaderInfo s) {
        // The id is the index the entry is about to get: Lit is 0, Cutout 1 and Sky 7, so changing
        // the order of the add calls changes the ids. The argument is a copy, which leaves the
        // caller's entry usable as a base for the next.
        s.id = static_cast<int>(all.size());
        all.push_back(std::move(s));
    };
    ShaderInfo lit;
    lit.name = "Lit";
    lit.lit = true;
    lit.properties = withSurface({color, mainTex});
    add(lit);

    // The copy keeps lit and depth writing on; properties are replaced whole, to bring in _Cutoff.
    ShaderInfo cut = lit;
    cut.name = "Cutout";
    cut.queue = RenderQueue::AlphaTest;
    cut.cutout = true;
    cut.properties = withSurface({color, mainTex, cutoff});
    add(cut);

    ShaderInfo transparent = lit;
    transparent.name = "Transparent";
    transparent.queue = RenderQueue::Transparent;
    transparent.blend = BlendMode::Alpha;
    // Blended surfaces leave depth alone, or one of them could hide another that is drawn after
    // it.
    transparent.depthWrite = false;
    transparent.properties = withSurface({color, tint, mainTex});
    add(transparent);

    ShaderInfo unlit;
    unlit.name = "Unlit";
    unlit.properties = {color, mainTex};
    add(unlit);

    ShaderInfo unlitTransparent = unlit;
    unlitTransparent.name = "UnlitTransparent";
    unlitTransparent.queue = RenderQueue::Transparent;
    unlitTransparent.blend = BlendMode::Alpha;
    unlitTransparent.depthWrite = false;
    unlitTransparent.properties = {color, tint, mainTex};
    add(unlitTransparent);

    ShaderInfo particles;
    particles.name = "Particles";
    particles.queue = RenderQueue::Transparent;
    particles.blend = BlendMode::Alpha;
    particles.depthWrite = false;
    particles.vertexColor = true;
    // Both faces are drawn, so a quad shows whichever way it is turned.
    particles.cullBack = false;
    particles.properties = {tint, mainTex};
    add(particles);

    ShaderInfo additive = particles;
    additive.name = "ParticlesAdditive";
    additive.blend = BlendMode::Additive;
    add(additive);

    ShaderInfo sky;
    sky.name = "Sky";
    // Drawn ahead of the geometry queues (1000 against 2000) and without writing depth, so it
    // cannot hide what follows.
    sky.queue = RenderQueue::Background;
    sky.sky = true;
    sky.depthWrite = false;
    sky.cullBack = false;
    sky.properties = {
        {"_TopColor", PropertyType::Color, {0.25f, 0.45f, 0.80f, 1}},
        {"_HorizonColor", PropertyType::Color, {0.75f, 0.85f, 0.95f, 1}},
        {"_GroundColor", PropertyType::Color, {0.35f, 0.33f, 0.30f, 1}},
        {"_Exponent", PropertyType::Float, {1.5f, 0, 0, 0}},
        {"_SunSize", PropertyType::Float, {0.04f, 0, 0, 0}},
        {"_SunColor", PropertyType::Color, {1.0f, 0.95f, 0.8f, 1}},
        {"_CloudColor", PropertyType::Color, {1.0f, 1.0f, 1.0f, 0.0f}},
        {"_CloudScale", PropertyType::Float, {1.5f, 0, 0, 0}},
    };
    add(sky);
    return all;
}

}  // namespace

const std::vector<ShaderInfo>& AllShaders() {
    // A function-local static is built once, on the first call, even if threads race to it.
    static const std::vector<ShaderInfo> all = MakeCatalogue();
    return all;
}

const ShaderInfo* FindShader(std::string_view name) {
    for (const auto& s : AllShaders()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

}  // namespace sl
