#pragma once
// Keeps its own object's local position inside a box.
#include <glm/glm.hpp>

#include <engine/core/Component.h>

namespace breakup {

class moveLimit : public sl::Component {
  public:
    glm::vec3 MinRange{-6.0f, -6.0f, -6.0f};
    glm::vec3 MaxRange{6.0f, 6.0f, 6.0f};

    void OnFrame() override;
};

}  // namespace breakup
