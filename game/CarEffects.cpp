/*
 * Builds two particle emitters under the car at creation, then reads the vehicle controller frame
 * by frame to decide when dust is emitted and how the main camera widens or shakes; sparks come
 * from the collision handler. Neither emitter runs by itself, so particles appear through Emit
 * calls. A landing is found by comparing this frame's airborne state with the remembered one,
 * which is why the remembered values are updated at the end of the frame, after the tests that
 * read them.
 */
#include <game/CarEffects.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/RaycastVehicle.h>
#include <engine/physics/Rigidbody.h>
#include <engine/render/Camera.h>
#include <engine/render/Material.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/Texture.h>
#include <kit/vehicle/CarCamera.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/ChaseCamera.h>

SL_REGISTER_COMPONENT(game::CarEffects, "CarEffects") {
    SL_FIELD(dustFromSpeed);
    SL_FIELD(dustPerSecond);
    SL_FIELD(hardLanding);
    SL_FIELD(sparkSpeed);
    SL_FIELD(wideningDegrees);
    SL_FIELD(wideningSpeed);
    SL_FIELD(shakeFromSpeed);
    SL_FIELD(shakeFullSpeed);
}

namespace game {

namespace {
bool High(const sl::Engine& engine) {
    return sl::CurrentRenderQuality(engine) == sl::RenderQuality::High;
}
}  // namespace

sl::ParticleSystem* CarEffects::MakeSystem(const char* name, bool additive) {
    sl::Object* o = engine().CreateObject(name, &object());
    auto* ps = o->AddComponent<sl::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    // World space leaves emitted particles where they are while the car drives on; in local space
    // the trail would travel with it.
    ps->main.simulationSpace = sl::ParticleSimulationSpace::World;
    // No emission over time: the callers choose the amount and the moment through Emit.
    ps->emission.rateOverTime = 0.0f;
    if (additive) {
        auto m = std::make_shared<sl::Material>("ParticlesAdditive");
        // If the texture cannot be loaded, the additive material is still used, without it.
        if (auto dot = engine().assets().Load<sl::Texture>("builtin:particle"))
            m->SetTexture("_MainTex", dot.value());
        ps->renderer.material = m;
    }
    return ps;
}

void CarEffects::OnCreate() {
    // Dust: soft, slow, growing and fading, left behind in the world.
    sl::ParticleSystem* dust = MakeSystem("Dust", false);
    dust->transform().SetLocalPosition({0.0f, -0.45f, -1.4f});
    dust->main.maxParticles = 220;
    dust->main.startLifetime = {0.8f, 1.6f};
    dust->main.startSpeed = {0.4f, 1.6f};
    dust->main.startSize = {0.5f, 1.0f};
    dust->main.startColor = sl::Color(0.78f, 0.72f, 0.62f, 0.32f);
    dust->main.gravityModifier = -0.03f;
    dust->shape.shapeType = sl::ParticleShapeType::Box;
    dust->shape.scale = {1.7f, 0.1f, 0.4f};
    dust->shape.randomizeDirection = 0.8f;
    dust->sizeOverLifetime.enabled = true;
    dust->sizeOverLifetime.start = 0.6f;
    dust->sizeOverLifetime.end = 2.4f;
    dust->colorOverLifetime.enabled = true;
    dust->colorOverLifetime.start = sl::Color(1, 1, 1, 1);
    dust->colorOverLifetime.end = sl::Color(1, 1, 1, 0);
    dust_ = &dust->object();
    // Sparks: bright streaks that fall.
    sl::ParticleSystem* sparks = MakeSystem("Sparks", true);
    sparks->main.maxParticles = 80;
    sparks->main.startLifetime = {0.25f, 0.6f};
    sparks->main.startSpeed = {4.0f, 10.0f};
    sparks->main.startSize = {0.05f, 0.1f};
    sparks->main.startColor = sl::Color(1.0f, 0.75f, 0.3f, 1.0f);
    sparks->main.gravityModifier = 1.0f;
    sparks->shape.shapeType = sl::ParticleShapeType::Sphere;
    sparks->shape.radius = 0.3f;
    sparks->shape.randomizeDirection = 1.0f;
    sparks->renderer.renderMode = sl::ParticleRenderMode::Stretch;
    sparks->renderer.velocityScale = 0.04f;
    sparks->renderer.lengthScale = 1.0f;
    sparks->colorOverLifetime.enabled = true;
    sparks->colorOverLifetime.start = sl::Color(1, 1, 1, 1);
    sparks->colorOverLifetime.end = sl::Color(1, 0.3f, 0.1f, 0);
    sparks_ = &sparks->object();
}

void CarEffects::OnFrame() {
    auto* car = object().GetComponent<sl::vehicle::CarController>();
    float dt = engine().time().deltaTime();
    // A frame without elapsed time also leaves the airborne memory untouched, so a landing is not
    // lost across a pause.
    if (!car || dt <= 0.0f)
        return;
    const float speed = std::abs(car->speed());
    WidenView(speed, dt);
    const bool airborne = car->airborne();
    auto* dust = dust_ ? dust_->GetComponent<sl::ParticleSystem>() : nullptr;
    if (High(engine()) && dust) {
        // Dust from the rear wheels: more with speed, and from tyres that slide.
        float slide = 0.0f;
        if (sl::RaycastVehicle* v = car->vehicle()) {
            for (int i = 0; i < v->wheelCount(); ++i) {
                if (v->wheel(i).grounded)
                    slide = std::max(slide, 1.0f - v->wheel(i).skid);
            }
        }
        // With the default fields, 19.5 m/s gives (19.5 - 9) / (30 - 9) = 0.5. The divisor is held
        // at 1 or more, so close or swapped speed settings cannot divide by zero.
        float share = std::clamp(
            (speed - dustFromSpeed) / std::max(wideningSpeed - dustFromSpeed, 1.0f), 0.0f, 1.0f);
        // Sliding can raise the share but not lower it: a skid value of 0.6 is a slide of 0.4 and
        // a share of 0.6. At 2 m/s or less sliding adds nothing.
        share = std::max(share, std::min(slide * 1.5f, 1.0f) * (speed > 2.0f ? 1.0f : 0.0f));
        if (!airborne && car->groundedWheels() >= 2) {
            // Carries the fraction of a particle between frames. At a share of 0.5 and 60 frames a
            // second, 0.5 is owed per frame, so one particle leaves every second frame; truncating
            // without the carry would emit none.
            dustOwed_ += dustPerSecond * share * dt;
            int n = static_cast<int>(dustOwed_);
            if (n > 0) {
                dust->Emit(n);
                dustOwed_ -= static_cast<float>(n);
            }
        }
        // A hard landing throws a puff all round the car.
        if (wasAirborne_ && !airborne && lastAirTime_ >= hardLanding) {
            dust->Emit(28);
            ++landingPuffs_;
        }
    }
    // Coming down hard shakes the view, at any quality: by the speed it came down at.
    if (wasAirborne_ && !airborne && fallSpeed_ > shakeFromSpeed) {
        // With the default fields, coming down at 7.75 m/s gives (7.75 - 3.5) / 8.5 = 0.5. The
        // lower bound of 0.1 keeps a landing just past the threshold noticeable.
        ShakeView(std::clamp(
            (fallSpeed_ - shakeFromSpeed) / std::max(shakeFullSpeed - shakeFromSpeed, 0.1f), 0.1f,
            1.0f));
    }
    // Kept outside the quality test because the shake needs it at any quality. The last airborne
    // frame's values survive until the landing is tested, since by then the body's downward speed
    // may already have been stopped by the ground.
    if (airborne) {
        lastAirTime_ = car->airTime();
        const auto* body = object().GetComponent<sl::Rigidbody>();
        fallSpeed_ = body ? std::max(0.0f, -body->velocity().y) : 0.0f;
    } else {
        fallSpeed_ = 0.0f;
    }
    wasAirborne_ = airborne;
}

void CarEffects::OnCollisionEntered(sl::Object& other) {
    // Walls of the course only: the body meeting the track on a rough landing throws dust instead.
    if (other.name().find("Wall") == std::string::npos)
        return;
    auto* car = object().GetComponent<sl::vehicle::CarController>();
    if (!car || std::abs(car->speed()) < sparkSpeed || !High(engine()))
        return;
    auto* sparks = sparks_ ? sparks_->GetComponent<sl::ParticleSystem>() : nullptr;
    if (!sparks)
        return;
    // From the front corner on the wall's side.
    glm::vec3 toWall = other.transform().position() - transform().position();
    // The sign of the wall's offset along the car's right axis picks the corner; an offset of
    // exactly zero counts as right.
    float side = glm::dot(toWall, transform().right()) >= 0.0f ? 1.0f : -1.0f;
    sparks->transform().SetLocalPosition({side * 0.95f, -0.2f, 1.2f});
    sparks->Emit(30);
    ++sparkBursts_;
}

// The chase camera is tried first, then the car camera. The counter and last strength change only
// when one of them took the shake.
void CarEffects::ShakeView(float strength) {
    sl::Camera* cam = sl::Camera::main(engine());
    if (!cam)
        return;
    sl::Object& o = cam->object();
    if (auto* chase = o.GetComponent<sl::vehicle::ChaseCamera>())
        chase->Shake(strength);
    else if (auto* own = o.GetComponent<sl::vehicle::CarCamera>())
        own->Shake(strength);
    else
        return;
    ++landingShakes_;
    lastShake_ = strength;
}

void CarEffects::WidenView(float speed, float dt) {
    sl::Camera* cam = sl::Camera::main(engine());
    if (!cam || cam->orthographic)
        return;
    // The negative start value marks the base as not yet read. It is read once, before the first
    // write below, because reading it again later would add the widening on top of itself.
    if (baseFov_ < 0.0f)
        baseFov_ = cam->fieldOfView;
    const float from = wideningSpeed / 3.0f;
    // With the default fields widening starts at 10 m/s, so 20 m/s asks for 8 * (20 - 10) / (30 -
    // 10) = 4 degrees. The easing factor that follows is capped at 1, so a long frame reaches the
    // target without overshooting.
    float want = wideningDegrees *
                 std::clamp((speed - from) / std::max(wideningSpeed - from, 1.0f), 0.0f, 1.0f);
    // Eases in and out over about half a second.
    widening_ += (want - widening_) * std::min(1.0f, dt * 2.5f);
    // Written from the stored base each frame, so a field of view set elsewhere during play is
    // overwritten.
    cam->fieldOfView = baseFov_ + widening_;
}

}  // namespace game
