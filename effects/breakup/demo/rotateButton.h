#pragma once
// A button that turns an object by a fixed step.
#include <glm/glm.hpp>

#include <effects/breakup/demo/RunningAngles.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Object.h>

namespace breakup {

class rotateButton : public sl::Component {
  public:
    sl::Handle<sl::Object> objectTransform;
    glm::vec3 rotation{0.0f};  // degrees added to its local angles per press

    void onButton();

  private:
    RunningAngles angles_;
};

}  // namespace breakup
