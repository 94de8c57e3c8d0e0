#pragma once
// Switches a list of break-up effects on one after another, `executionInterval` seconds of game
// time apart (the first at once), and all of them off together. Switching the initiator off also
// cancels the starts still waiting, so no effect comes on after it.
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace breakup {

class flurrix;

class flurrixInitiator : public sl::Component {
  public:
    float executionInterval = 0.01f;
    std::vector<sl::Handle<flurrix>> flurrixObjects;

    void OnEnable() override;
    void OnDisable() override;

    sl::Routine executeFlurrix(int i);
};

}  // namespace breakup
