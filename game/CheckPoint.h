#pragma once
// A checkpoint of a course: the car passing its trigger volume records progress with the play
// controller and disarms this checkpoint (the controller arms the next one).
#include <engine/core/Component.h>

namespace game {

class CheckPoint : public sl::Component {
  public:
    void OnTriggerEntered(sl::Component& other) override;
};

// True when the collider belongs to the car: its object, or one above it, is tagged "Player".
bool IsPlayerCollider(const sl::Component& collider);

}  // namespace game
