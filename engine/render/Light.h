#pragma once
// A light. The first enabled directional light lights the scene: it shines along its object's
// forward (+z) with `color` x `intensity`. Other lights are kept but not drawn.
#include <cstdint>

#include <engine/core/Color.h>
#include <engine/core/Component.h>

namespace sl {

enum class LightType { Directional, Point };

class Light : public Component {
  public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.84f, 1.0f};
    float intensity = 1.0f;
    // The sun casts shadows (at the high render quality).
    bool shadows = true;

    // The engine's directional light that lights the scene, or null.
    static Light* Sun(Engine& engine);

    void OnEnable() override;
    void OnDisable() override;
    uint32_t registryIndex = UINT32_MAX;
};

}  // namespace sl
