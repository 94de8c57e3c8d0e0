/*
 * Each frame adds the frame's time to a running total, turns the object by its spin, then sets the
 * material colour from a cosine of that total.
 */
#include <effects/breakup/TargetAnimation.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Renderer.h>

namespace breakup {

void TargetAnimation::OnFrame() {
    float dt = engine().time().deltaTime();
    elapsed_ += dt;
    if (spin != glm::vec3(0.0f)) {
        transform().RotateLocal(glm::quat(glm::radians(spin * dt)));
    }
    if (colorPeriod > 0.0f && !colorProperty.empty()) {
        auto* renderer = object().GetComponent<sl::Renderer>();
        if (!renderer || !renderer->sharedMaterial())
            return;
        const auto& material = renderer->material();
        // Eases from 0 to 1 and back: with a period of 2, k is 0 at 0 s, 0.5 at 0.5 s and 1 at 1
        // s.
        float k = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * elapsed_ / colorPeriod);
        sl::Color now = material->GetColor(colorProperty);
        material->SetColor(colorProperty, {colorA.r + (colorB.r - colorA.r) * k,
                                           colorA.g + (colorB.g - colorA.g) * k,
                                           colorA.b + (colorB.b - colorA.b) * k, now.a});
    }
}

}  // namespace breakup

// The elapsed time is not described here, so a copied component starts its colour swing from zero.
SL_REGISTER_COMPONENT(breakup::TargetAnimation, "TargetAnimation") {
    SL_FIELD(spin);
    SL_FIELD(colorProperty);
    SL_FIELD(colorA);
    SL_FIELD(colorB);
    SL_FIELD(colorPeriod);
}
