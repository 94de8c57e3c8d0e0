#pragma once
// A fail zone under the course. The car falling in ends the attempt, or offers a revive at the
// last checkpoint when a rewarded video can be shown and a checkpoint has been captured.
#include <engine/core/Component.h>

namespace game {

class LevelFailed : public sl::Component {
  public:
    void OnTriggerEntered(sl::Component& other) override;
    // Offline: false; else the second network's video, else the first network's loaded one.
    bool IsRewardedVideoAvailable();
};

}  // namespace game
