#include <kit/vehicle/ChaseCamera.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/Rigidbody.h>

namespace sl::vehicle {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

glm::vec3 FlatUnit(glm::vec3 v, const glm::vec3& fallback) {
    v.y = 0.0f;
    float len = glm::length(v);
    return len > 1e-4f ? v / len : fallback;
}

// Share of the way to close in `dt` at `sharpness` per second, the same at any frame rate.
float Blend(float sharpness, float dt) { return 1.0f - std::exp(-std::max(sharpness, 0.0f) * dt); }
}  // namespace

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    float len = glm::length(direction);
    if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 z = direction / len;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) x = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), z);  // looking straight up or down
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void ChaseCamera::SnapToTarget() { Follow(0.0f, true); }

void ChaseCamera::OnFirstFrame() { SnapToTarget(); }

void ChaseCamera::OnAfterFrame() { Follow(engine().time().deltaTime(), false); }

void ChaseCamera::Follow(float dt, bool snap) {
    Object* car = target.get();
    if (!car) return;
    const Transform& ct = car->transform();
    Transform& self = object().transform();
    if (car->handleId() != followed_) {
        followed_ = car->handleId();
        snap = true;
    }

    // Heading: where the car points, or where it goes once it goes fast enough.
    glm::vec3 wanted = FlatUnit(ct.forward(), heading_);
    const Rigidbody* body = car->GetComponent<Rigidbody>();
    if (body) {
        glm::vec3 v = body->velocity();
        v.y = 0.0f;
        if (glm::length(v) > motionHeadingSpeed) wanted = FlatUnit(v, wanted);
    }
    if (snap || !hasHeading_) {
        heading_ = wanted;
        hasHeading_ = true;
    } else {
        heading_ = FlatUnit(glm::mix(heading_, wanted, Blend(headingSharpness, dt)), wanted);
    }

    glm::vec3 look = ct.position() + kUp * lookHeight;
    glm::vec3 place = ct.position() - heading_ * distance + kUp * height;
    if (glm::distance(self.position(), place) > snapDistance) snap = true;
    glm::vec3 pos = snap ? place : glm::mix(self.position(), place, Blend(followSharpness, dt));

    // Never inside a wall: look past the car towards the camera and stop in front of a hit.
    glm::vec3 back = pos - look;
    float reach = glm::length(back);
    if (reach > 1e-4f) {
        RaycastQuery q;
        q.origin = look;
        q.direction = back / reach;
        q.maxDistance = reach + clearance;
        q.layerMask = obstacleLayers;
        q.ignore = body;
        RaycastHit hit;
        if (Physics::Raycast(q, &hit)) {
            float allowed = std::max(hit.distance - clearance, std::min(minDistance, reach));
            pos = look + q.direction * allowed;
        }
    }
    self.SetPositionAndRotation(pos, LookRotation(look - pos, kUp));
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
    type.Handler("SnapToTarget", &ChaseCamera::SnapToTarget);
}

