#pragma once
#include <engine/core/Component.h>

namespace sl {
class EngineSound;
namespace vehicle {
class CarController;
}
}  // namespace sl

namespace game {

// Feeds the car's speed to the engine sound on the same object every frame: idle at a standstill,
// the top of the range at the car's top speed, with a few gears so that the pitch climbs, drops
// at a change and climbs again as a real engine does. The player's effects volume scales it, and
// the sound switched off silences it, as they do every other effect.
class CarEngineSound : public sl::Component {
  public:
    int gears = 4;           // 1 = one smooth rise from idle to the top
    float gearDrop = 0.35f;  // fraction of the range the engine falls back at a change

    // The engine speed (0..1) for a car at `speed01` of its top speed.
    float RpmFor(float speed01) const;

    void OnFrame() override;
};

}  // namespace game
