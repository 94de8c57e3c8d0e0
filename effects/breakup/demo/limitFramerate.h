#pragma once
// Holds the demo to `fps` frames a second from the moment it is created.
#include <engine/core/Component.h>

namespace breakup {

class limitFramerate : public sl::Component {
  public:
    int fps = 60;
    void OnCreate() override;
};

}  // namespace breakup
