/*
 * Turns the slider's value into light intensity, ambient intensity and the light's rotation in
 * sun(), while OnFrame() moves the slider from the arrow keys. Without a slider, both do nothing.
 */
#include <effects/breakup/demo/sunSlider.h>

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/render/Light.h>
#include <engine/render/RenderSettings.h>

namespace breakup {

float sunSlider::IntensityFor(float v) {
    // Rises to 1 at 0.5, then falls back: at 0.75, 1.5 + (1 - 1.5) * 2 = 0.5, and at 1, 2 - 2 = 0.
    float i = 2.0f * v;
    if (v > 0.5f)
        i = i + (1.0f - i) * 2.0f;
    return i;
}

void sunSlider::sun() {
    if (!mainSlider)
        return;
    float v = mainSlider->value();
    float i = IntensityFor(v);
    if (auto* light = object().GetComponent<sl::Light>())
        light->intensity = std::clamp(i, 0.001f, 3.0f);
    if (sl::RenderSettings* settings = sl::RenderSettings::Active(engine())) {
        settings->ambientIntensity = std::clamp(2.0f * i, 0.001f, 3.0f);
    }
    // A zero axis cannot be normalized, so the x axis stands in.
    glm::vec3 axis =
        glm::length(rotateAxis) > 0.0f ? glm::normalize(rotateAxis) : glm::vec3(1, 0, 0);
    // Value 0 gives -90 degrees, 0.5 gives 90 and 1 gives 270, the same direction as 0.
    transform().SetRotation(glm::angleAxis(glm::radians(v * 360.0f - 90.0f), axis));
}

void sunSlider::OnFrame() {
    if (!mainSlider)
        return;
    sl::Input& input = sl::Input::Of(engine());
    if (input.GetKey(sl::Key::Up)) {
        float v = mainSlider->value();
        mainSlider->SetValue(v >= 1.0f ? 0.001f : v + 0.01f);
    }
    if (input.GetKey(sl::Key::Down)) {
        float v = mainSlider->value();
        mainSlider->SetValue(v <= 0.0f ? 1.0f : v - 0.01f);
    }
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::sunSlider, "sunSlider") {
    SL_FIELD(mainSlider);
    SL_FIELD(rotateAxis);
    type.Handler("sun", &breakup::sunSlider::sun);
}
