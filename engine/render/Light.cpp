#include <engine/render/Light.h>

#include <engine/core/TypeRegistry.h>
#include <engine/render/detail/Registry.h>

namespace sl {

Light* Light::Sun() {
    for (Light* l : detail::Lights().items()) {
        if (l->type == LightType::Directional) return l;
    }
    return nullptr;
}

void Light::OnEnable() { detail::Lights().Add(this); }

void Light::OnDisable() { detail::Lights().Remove(this); }

SL_REGISTER_COMPONENT(Light, "Light") {
    TypeRegistry::Global().RegisterEnum<LightType>({{"Directional", 0}, {"Point", 1}});
    type.Field("type", &Light::type);
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
    type.Field("shadows", &Light::shadows);
}

}  // namespace sl
