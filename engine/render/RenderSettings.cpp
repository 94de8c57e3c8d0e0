/*
 * Finds the sky and ambient light in force through a list of settings kept for each engine.
 * Enabling a component adds it and disabling removes it; Active takes the last entry, and the
 * other static calls go through Active, with defaults when it finds none.
 */
#include <engine/render/RenderSettings.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/detail/Defaults.h>
#include <engine/render/detail/Registry.h>

namespace sl {

RenderSettings* RenderSettings::Active(Engine& engine) {
    auto& items = detail::Lists(engine).settings.items();
    return items.empty() ? nullptr : items.back();
}

void RenderSettings::SetSkyMaterial(Engine& engine, std::shared_ptr<Material> material) {
    RenderSettings* s = Active(engine);
    if (!s)
        s = engine.CreateObject("RenderSettings")->AddComponent<RenderSettings>();
    s->skyMaterial = std::move(material);
}

std::shared_ptr<Material> RenderSettings::SkyMaterial(Engine& engine) {
    RenderSettings* s = Active(engine);
    // The built-in sky serves both cases: no settings at all, or settings without a material.
    return s && s->skyMaterial ? s->skyMaterial : detail::DefaultSkyMaterial();
}

Color RenderSettings::Ambient(Engine& engine) {
    RenderSettings* s = Active(engine);
    if (!s)
        return {0.42f, 0.45f, 0.52f, 1.0f};
    float k = s->ambientIntensity;
    // Intensity scales the colour but not alpha, which stays 1: at intensity 2, red 0.42 becomes
    // 0.84.
    return {s->ambientColor.r * k, s->ambientColor.g * k, s->ambientColor.b * k, 1.0f};
}

void RenderSettings::OnEnable() {
    detail::Lists(engine()).settings.Add(this);
}

void RenderSettings::OnDisable() {
    detail::Lists(engine()).settings.Remove(this);
}

SL_REGISTER_COMPONENT(RenderSettings, "RenderSettings") {
    SL_FIELD(ambientColor);
    SL_FIELD(ambientIntensity);
    SL_FIELD(skyMaterial);
    SL_FIELD(fog);
    SL_FIELD(fogStart);
    SL_FIELD(fogDensity);
    SL_FIELD(exposure);
    SL_FIELD(shadowDistance);
}

}  // namespace sl
