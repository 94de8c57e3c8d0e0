#pragma once
// Ends the demo.
#include <engine/core/Component.h>

class quitButton : public sl::Component {
  public:
    void quit();
};
