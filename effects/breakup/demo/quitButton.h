#pragma once
// Ends the demo.
#include <engine/core/Component.h>

namespace breakup {

class quitButton : public sl::Component {
  public:
    void quit();
};

}  // namespace breakup
