#pragma once
// An on-screen touch button that drives the player's car while it is held: throttle, brake (and
// reverse once stopped), steer left, steer right, handbrake. It is a UI control: give its object
// a UiRect and a graphic (an Image) to press. Every held button on screen adds to
// CarControls::onScreen().
#include <vector>

#include <engine/ui/Selectable.h>

namespace sl::vehicle {

enum class DriveAction : int { Throttle, Brake, Left, Right, Handbrake };

class DriveButton : public ui::Selectable {
  public:
    DriveAction action = DriveAction::Throttle;

    bool held() const { return pressed(); }

    // The engine's buttons that are on screen now, in the order they came.
    static const std::vector<DriveButton*>& OnScreen(Engine& engine);

    void OnEnable() override;
    void OnDisable() override;
    ~DriveButton() override;
};

}  // namespace sl::vehicle
