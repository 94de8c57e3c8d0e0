/*
 * Picks the sun from the engine's list of lights, which a light joins when enabled and leaves when
 * disabled.
 */
#include <engine/render/Light.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/detail/Registry.h>

namespace sl {

Light* Light::Sun(Engine& engine) {
    for (Light* l : detail::Lists(engine).lights.items()) {
        // List order decides between several directional lights; intensity plays no part.
        if (l->type == LightType::Directional)
            return l;
    }
    return nullptr;
}

void Light::OnEnable() {
    detail::Lists(engine()).lights.Add(this);
}

void Light::OnDisable() {
    detail::Lists(engine()).lights.Remove(this);
}

SL_REGISTER_COMPONENT(Light, "Light") {
    type.Enum<LightType>({{"Directional", 0}, {"Point", 1}});
    SL_FIELD(type);
    SL_FIELD(color);
    SL_FIELD(intensity);
    SL_FIELD(shadows);
}

}  // namespace sl
