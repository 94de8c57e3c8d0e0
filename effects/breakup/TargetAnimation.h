#pragma once
// The animation controller of a break-up target: spins its object and swings a colour property of
// its renderer's material between two colours. The effect switches it off while it captures and
// fades the target, and on again afterwards as the fading mode asks.
//
// The colour's alpha is never touched, so a fade that animates the same property's alpha is not
// undone when the animation comes back on.
#include <string>

#include <glm/glm.hpp>

#include <engine/core/Color.h>
#include <engine/core/Component.h>

namespace breakup {

class TargetAnimation : public sl::Component {
  public:
    glm::vec3 spin{0.0f};  // degrees a second about the object's own axes
    std::string colorProperty = "_Color";
    sl::Color colorA = sl::Color::White();
    sl::Color colorB = sl::Color::White();
    float colorPeriod = 0.0f;  // seconds for A -> B -> A; 0 = no colour animation

    // Seconds of game time the animation has run.
    float elapsed() const { return elapsed_; }

    void OnFrame() override;

  private:
    float elapsed_ = 0.0f;
};

}  // namespace breakup
