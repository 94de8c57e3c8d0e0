#include <kit/vehicle/ChaseCamera.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/Rigidbody.h>
#include <kit/vehicle/CarController.h>

namespace sl::vehicle {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

glm::vec3 FlatUnit(glm::vec3 v, const glm::vec3& fallback) {
    v.y = 0.0f;
    float len = glm::length(v);
    return len > 1e-4f ? v / len : fallback;
}

// Share of the way to close in `dt` at `sharpness` per second, the same at any frame rate.
float Blend(float sharpness, float dt) {
    return 1.0f - std::exp(-std::max(sharpness, 0.0f) * dt);
}
}  // namespace

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    float len = glm::length(direction);
    if (len < 1e-6f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 z = direction / len;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f)
        x = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), z);  // looking straight up or down
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void ChaseCamera::SnapToTarget() {
    blend_.Cancel();
    Follow(0.0f, 0.0f, true);
}

// Switched on again (the car's own camera was showing): where it was relative to the car when it
// was switched off, following on from there, with the view blending to it from the one shown.
void ChaseCamera::OnEnable() {
    Object* car = target.get();
    if (!placed_ || !car || !(car->handleId() == followed_))
        return;  // the next frame places it
    place_ = car->transform().drawnPosition() + offAt_;
    blend_.Begin(*this, car);
    Follow(0.0f, 0.0f, false);
}

void ChaseCamera::OnDisable() {
    if (Object* car = target.get(); car && placed_)
        offAt_ = place_ - car->transform().drawnPosition();
}

void ChaseCamera::OnFirstFrame() {
    SnapToTarget();
}

void ChaseCamera::OnAfterFrame() {
    Follow(engine().time().deltaTime(), engine().time().unscaledDeltaTime(), false);
}

void ChaseCamera::Follow(float dt, float realDt, bool snap) {
    Object* car = target.get();
    if (!car)
        return;
    const Transform& ct = car->transform();
    Transform& self = object().transform();
    if (car->handleId() != followed_) {
        followed_ = car->handleId();
        snap = true;
        blend_.Cancel();  // a new car: a cut
    }

    // Heading: where the car points, or where it goes once it goes fast enough. Backing up on the
    // ground, the travel turned round: the camera stays behind the nose. In the air the last
    // choice holds, so a car spinning in flight does not flip it.
    // It follows where the car is drawn, between physics steps, so the car and the world move
    // evenly in the view at any frame rate (see Transform::drawnPosition).
    const glm::vec3 carAt = ct.drawnPosition();
    glm::vec3 nose = FlatUnit(ct.drawnForward(), heading_);
    glm::vec3 wanted = nose;
    const Rigidbody* body = car->GetComponent<Rigidbody>();
    if (body) {
        glm::vec3 v = body->velocity();
        v.y = 0.0f;
        const CarController* controller = car->GetComponent<CarController>();
        bool grounded = !controller || !controller->airborne();
        float along = glm::dot(v, nose);
        if (grounded) {
            if (along < -1.0f)
                reversing_ = true;
            else if (along > 1.0f)
                reversing_ = false;
        }
        if (glm::length(v) > motionHeadingSpeed)
            wanted = FlatUnit(reversing_ ? -v : v, wanted);
    }
    if (snap || !hasHeading_) {
        heading_ = wanted;
        hasHeading_ = true;
    } else {
        heading_ = FlatUnit(glm::mix(heading_, wanted, Blend(headingSharpness, dt)), wanted);
    }

    glm::vec3 look = carAt + kUp * lookHeight;
    glm::vec3 place = carAt - heading_ * distance + kUp * height;
    if (!placed_) {
        snap = true;
    } else if (!snap && glm::distance(place_, place) > snapDistance) {
        snap = true;
        blend_.Cancel();  // the car jumped (a respawn): a cut
    }
    glm::vec3 pos = snap ? place : glm::mix(place_, place, Blend(followSharpness, dt));

    pos = InFrontOfWalls(look, pos, body);
    place_ = pos;
    placed_ = true;
    CameraView shown = blend_.Apply(*this, car, {pos, LookRotation(look - pos, kUp)},
                                    engine().time().unscaledDeltaTime(), blendTime);
    // A blend rides along with the car; it must not take the view into a wall either.
    if (blend_.blending())
        shown.position = InFrontOfWalls(look, shown.position, body);
    shown = shake.Apply(shown, realDt);
    self.SetPlacedFromDrawnPoses(true);
    self.SetPositionAndRotation(shown.position, shown.rotation);
}

// Never inside a wall: look past the car towards the camera and stop in front of a hit.
glm::vec3 ChaseCamera::InFrontOfWalls(const glm::vec3& look, const glm::vec3& pos,
                                      const Rigidbody* body) const {
    glm::vec3 back = pos - look;
    float reach = glm::length(back);
    if (reach < 1e-4f)
        return pos;
    RaycastQuery q;
    q.origin = look;
    q.direction = back / reach;
    q.maxDistance = reach + clearance;
    q.layerMask = obstacleLayers;
    q.ignore = body;
    RaycastHit hit;
    if (!Physics::Raycast(engine(), q, &hit))
        return pos;
    float allowed = std::max(hit.distance - clearance, std::min(minDistance, reach));
    return look + q.direction * allowed;
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::ChaseCamera, "ChaseCamera") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(target);
    SL_FIELD(distance);
    SL_FIELD(height);
    SL_FIELD(lookHeight);
    SL_FIELD(followSharpness);
    SL_FIELD(headingSharpness);
    SL_FIELD(motionHeadingSpeed);
    SL_FIELD(minDistance);
    SL_FIELD(clearance);
    SL_FIELD(snapDistance);
    SL_FIELD(obstacleLayers);
    SL_FIELD(blendTime);
    type.Handler("SnapToTarget", &ChaseCamera::SnapToTarget);
}
