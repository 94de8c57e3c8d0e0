#include <engine/render/RenderSettings.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/detail/Defaults.h>
#include <engine/render/detail/Registry.h>

namespace sl {

RenderSettings* RenderSettings::Active() {
    detail::RenderLists* lists = detail::RunningLists();
    if (!lists)
        return nullptr;
    auto& items = lists->settings.items();
    return items.empty() ? nullptr : items.back();
}

void RenderSettings::SetSkyMaterial(std::shared_ptr<Material> material) {
    RenderSettings* s = Active();
    if (!s) {
        if (!Engine::HasCurrent())
            return;
        s = Engine::Current().CreateObject("RenderSettings")->AddComponent<RenderSettings>();
    }
    s->skyMaterial = std::move(material);
}

std::shared_ptr<Material> RenderSettings::SkyMaterial() {
    RenderSettings* s = Active();
    return s && s->skyMaterial ? s->skyMaterial : detail::DefaultSkyMaterial();
}

Color RenderSettings::Ambient() {
    RenderSettings* s = Active();
    if (!s)
        return {0.42f, 0.45f, 0.52f, 1.0f};
    float k = s->ambientIntensity;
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
