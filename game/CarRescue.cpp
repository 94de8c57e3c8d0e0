/*
 * Each physics step runs two timers for the car being driven: one while it stands with the
 * throttle held, one while it lies over. When either reaches its limit, a coroutine fades the
 * screen out, moves the car and fades back in. The rescuing_ flag spans that whole coroutine and
 * holds both timers at zero, so rescues do not overlap. The fade image and the sound are optional;
 * the move goes ahead without them.
 */
#include <game/CarRescue.h>

#include <algorithm>
#include <cmath>

#include <engine/audio/AudioSource.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/Rigidbody.h>
#include <engine/ui/Image.h>
#include <game/GameAssets.h>
#include <game/GameManager.h>
#include <game/internal/Kits.h>

SL_REGISTER_COMPONENT(game::CarRescue, "CarRescue") {
    SL_FIELD(stillSpeed);
    SL_FIELD(stuckSeconds);
    SL_FIELD(tippedSeconds);
    SL_FIELD(tippedUp);
    SL_FIELD(fadeSeconds);
    SL_FIELD(fade);
    SL_FIELD(sound);
}

namespace game {

namespace {
// A car sliding on its roof faster than this is still going somewhere: not yet lying there.
constexpr float kTippedSpeed = 3.0f;
}  // namespace

void CarRescue::OnEnable() {
    rescuing_ = false;
    SetFade(0.0f);
}

void CarRescue::OnPhysicsStep() {
    GameManager* manager = GameManager::instance.get();
    sl::Object* car = manager ? manager->car() : nullptr;
    auto* body = car ? car->GetComponent<sl::Rigidbody>() : nullptr;
    bool driving = manager && manager->currentState == GameState::Playing && body &&
                   car->activeInHierarchy() && gamekit::VehicleControllerEnabled(*car);
    // Zeroed rather than paused, so seconds gathered before a break in driving do not count
    // towards a later rescue.
    if (!driving || rescuing_) {
        still_ = tipped_ = 0.0f;
        return;
    }
    float dt = engine().time().deltaTime();
    float speed = glm::length(body->velocity());
    bool throttle = std::abs(gamekit::AppliedThrottle(*car)) > 0.1f;
    // The time must be unbroken: one step at speed or off the throttle starts it again from 0.
    // Reverse throttle counts too, through the abs.
    still_ = speed < stillSpeed && throttle ? still_ + dt : 0.0f;
    // For a unit up axis, y is the cosine of the tilt, so the default 0.5 means leaning more than
    // 60 degrees. No throttle is needed here.
    tipped_ = car->transform().up().y < tippedUp && speed < kTippedSpeed ? tipped_ + dt : 0.0f;
    if (still_ >= stuckSeconds || tipped_ >= tippedSeconds) {
        sl::LogInfo(std::string("GAME: car ") +
                    (tipped_ >= tippedSeconds ? "on its side" : "stuck") +
                    ", put back on the course");
        still_ = tipped_ = 0.0f;
        rescuing_ = true;
        ++rescues_;
        StartCoroutine(Rescue(*car));
    }
}

sl::Routine CarRescue::Rescue(sl::Object& car) {
    // The car may be destroyed during the waits, so after them it is reached through this handle,
    // not the reference.
    sl::Handle<sl::Object> held(&car);
    if (sl::AudioSource* s = sound.get(); s && !GameAssets::isSoundOff)
        s->Play();
    // The default 0.25 s gives 12.5, rounded up to 13 steps; the minimum of 1 avoids dividing by
    // zero when fadeSeconds is 0.
    const int steps = std::max(1, static_cast<int>(std::ceil(fadeSeconds / 0.02f)));
    for (int i = 1; i <= steps; ++i) {
        SetFade(static_cast<float>(i) / static_cast<float>(steps));
        co_await sl::WaitGameSeconds(fadeSeconds / steps);
    }
    // Still ours to put back: the level may have ended during the fade.
    GameManager* manager = GameManager::instance.get();
    if (held && manager && manager->currentState == GameState::Playing)
        PutBack(*held.get());
    // Runs even when the car was not moved, so the screen does not stay covered; the last pass, at
    // 0, disables the image.
    for (int i = steps - 1; i >= 0; --i) {
        SetFade(static_cast<float>(i) / static_cast<float>(steps));
        co_await sl::WaitGameSeconds(fadeSeconds / steps);
    }
    rescuing_ = false;
}

void CarRescue::PutBack(sl::Object& car) {
    GameManager* manager = GameManager::instance.get();
    if (!manager)
        return;
    // The last checkpoint passed, or else the level's start marker.
    const sl::Object* at = nullptr;
    float lift = 0.0f;
    sl::Object* parent = manager->checkPointParent();
    // currentCheckPoint counts from 1: a value of 3 picks child 2, while 0 or a number past the
    // last child falls through to the start marker.
    if (parent && manager->currentCheckPoint >= 1 &&
        static_cast<size_t>(manager->currentCheckPoint) <= parent->childCount()) {
        at = parent->child(static_cast<size_t>(manager->currentCheckPoint - 1));
        lift = 1.0f;  // a checkpoint stands on the track; the car's origin rides above it
    } else if (static_cast<size_t>(manager->currentLevel) < manager->LevelsStartPosition.size()) {
        at = manager->LevelsStartPosition[static_cast<size_t>(manager->currentLevel)].get();
    }
    if (!at)
        return;
    car.transform().SetPositionAndRotation(at->transform().position() + glm::vec3(0.0f, lift, 0.0f),
                                           at->transform().rotation());
    if (auto* body = car.GetComponent<sl::Rigidbody>()) {
        // Without this the car would carry its old slide or spin into the new place.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    gamekit::FollowWithChaseCamera(car);
}

void CarRescue::SetFade(float alpha) {
    sl::Object* o = fade.get();
    auto* image = o ? o->GetComponent<sl::ui::Image>() : nullptr;
    if (!image)
        return;
    // Not drawn at all while clear (this object also runs the rescue, so it stays on).
    image->SetEnabled(alpha > 0.0f);
    image->color.a = std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace game
