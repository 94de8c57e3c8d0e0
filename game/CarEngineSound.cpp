#include <game/CarEngineSound.h>

#include <algorithm>
#include <cmath>

#include <engine/audio/EngineSound.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <game/GameAssets.h>
#include <game/SoundManager.h>
#include <kit/vehicle/CarController.h>

SL_REGISTER_COMPONENT(game::CarEngineSound, "CarEngineSound") {
    SL_FIELD(gears);
    SL_FIELD(gearDrop);
}

namespace game {

float CarEngineSound::RpmFor(float speed01) const {
    float s = std::clamp(speed01, 0.0f, 1.0f);
    int n = std::max(1, gears);
    if (n == 1 || s >= 1.0f)
        return s;
    // Each gear covers an equal share of the speed range. The lower gears rev to just under the
    // top before the change and fall back by `gearDrop`; the top gear reaches 1 at top speed.
    float position = s * static_cast<float>(n);
    int gear = std::min(n - 1, static_cast<int>(position));
    float within = position - static_cast<float>(gear);
    float peak = gear == n - 1 ? 1.0f : 0.9f;
    float floor = gear == 0 ? 0.0f : 0.9f * (1.0f - std::clamp(gearDrop, 0.0f, 1.0f));
    return floor + (peak - floor) * within;
}

void CarEngineSound::OnFrame() {
    auto* car = object().GetComponent<sl::vehicle::CarController>();
    auto* sound = object().GetComponent<sl::EngineSound>();
    if (!car || !sound)
        return;
    float top = std::max(1.0f, car->settings.topSpeed);
    sound->SetRpm01(RpmFor(std::abs(car->speed()) / top));
    sound->volumeScale = GameAssets::isSoundOff ? 0.0f : SoundManager::effectsVolume;
}

}  // namespace game
