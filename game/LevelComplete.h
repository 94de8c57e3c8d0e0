#pragma once
// The finish volume of a course: the car entering it starts the celebration, and 4 s of game
// time later the play controller's completion routine, with the car's controls dead.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Routine.h>

namespace sl {
class ParticleSystem;
}

namespace game {

class LevelComplete : public sl::Component {
  public:
    sl::Handle<sl::ParticleSystem> celebration;

    void OnEnable() override;
    void OnTriggerEntered(sl::Component& other) override;
    sl::Routine WaitForConfirmation();

  private:
    // The celebration's routine, made when the finish comes up so that the finish frame
    // allocates nothing for it.
    sl::RoutineId confirmation_ = 0;
};

}  // namespace game
