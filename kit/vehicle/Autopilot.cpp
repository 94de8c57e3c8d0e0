#include <kit/vehicle/Autopilot.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/CarController.h>

namespace sl::vehicle {

namespace {
glm::vec3 Flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}
}  // namespace

CarController* Autopilot::Car() const {
    if (CarController* c = car.get())
        return c;
    return object().GetComponent<CarController>();
}

void Autopilot::SetCourse(std::vector<Waypoint> course) {
    course_ = std::move(course);
    legsKept_ = false;
    fromCode_ = true;
    Restart();
}

void Autopilot::Restart() {
    next_ = 0;
    finished_ = course_.empty();
}

void Autopilot::LoadFromContent() {
    if (fromCode_)
        return;
    course_.clear();
    legsKept_ = false;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        Object* o = waypoints[i].get();
        if (!o)
            continue;
        float v = i < speeds.size() ? speeds[i] : 0.0f;
        course_.push_back({o->transform().position(), v});
    }
    Restart();
}

void Autopilot::OnEnable() {
    LoadFromContent();
}

void Autopilot::OnDisable() {
    if (CarController* c = Car())
        c->input = {};
}

// The point `distance` ahead along the path, measured from the car's place on its current leg.
glm::vec3 Autopilot::PursuedPoint(const glm::vec3& from, float distance) const {
    glm::vec3 a = next_ > 0 ? course_[next_ - 1].position : from;
    glm::vec3 at = from;
    // Start from the car's projection on the current leg.
    glm::vec3 leg = Flat(course_[next_].position - a);
    float legLength = glm::length(leg);
    if (legLength > 1e-3f) {
        float along = std::clamp(glm::dot(Flat(from - a), leg) / legLength, 0.0f, legLength);
        at = a + (course_[next_].position - a) * (along / legLength);
    }
    float left = distance;
    for (size_t i = static_cast<size_t>(next_); i < course_.size(); ++i) {
        glm::vec3 to = course_[i].position;
        float d = glm::length(Flat(to - at));
        if (d >= left)
            return at + (to - at) * (left / std::max(d, 1e-3f));
        left -= d;
        at = to;
    }
    if (loop && !course_.empty())
        return course_.front().position;
    // Past the end: keep going the way the last leg went.
    glm::vec3 last = course_.back().position;
    glm::vec3 before = course_.size() > 1 ? course_[course_.size() - 2].position : from;
    glm::vec3 dir = Flat(last - before);
    float len = glm::length(dir);
    return len > 1e-3f ? last + dir / len * left : last;
}

// The speed a sharp corner at waypoint `i` can be taken at: on the circle that touches both legs
// and passes within cornerCut of the waypoint, at cornerAccel. A course sampled finely along its
// bends has no sharp corners and is not slowed.
float Autopilot::CornerSpeed(size_t i) const {
    if (i == 0 || i + 1 >= course_.size() || cornerAccel <= 0.0f)
        return 1e9f;
    glm::vec3 in = Flat(course_[i].position - course_[i - 1].position);
    glm::vec3 out = Flat(course_[i + 1].position - course_[i].position);
    float a = glm::length(in), b = glm::length(out);
    if (a < 1e-3f || b < 1e-3f)
        return 1e9f;
    float turn = std::acos(std::clamp(glm::dot(in / a, out / b), -1.0f, 1.0f));
    float half = std::cos(turn * 0.5f);
    if (turn < 1e-3f || half < 1e-3f)
        return 1e9f;
    float radius = cornerCut / (1.0f / half - 1.0f);
    return std::sqrt(cornerAccel * radius);
}

void Autopilot::KeepLegs() const {
    if (legsKept_ && legsCruise_ == cruiseSpeed && legsCornerCut_ == cornerCut &&
        legsCornerAccel_ == cornerAccel && legs_.size() == course_.size())
        return;
    legs_.resize(course_.size());
    for (size_t i = 0; i < course_.size(); ++i) {
        const float v = course_[i].speed > 0.0f ? course_[i].speed : cruiseSpeed;
        legs_[i].speed = std::min(v, CornerSpeed(i));
        legs_[i].length =
            i > 0 ? glm::length(Flat(course_[i].position - course_[i - 1].position)) : 0.0f;
    }
    legsKept_ = true;
    legsCruise_ = cruiseSpeed;
    legsCornerCut_ = cornerCut;
    legsCornerAccel_ = cornerAccel;
}

// The speed to hold now: the next waypoint's, or less when a slower one ahead needs braking for.
float Autopilot::WantedSpeed(const glm::vec3& from) const {
    KeepLegs();
    float wanted = legs_[static_cast<size_t>(next_)].speed;
    float distance = glm::length(Flat(course_[next_].position - from));
    for (size_t i = static_cast<size_t>(next_) + 1; i < course_.size() && distance < 200.0f; ++i) {
        distance += legs_[i].length;
        const float v = legs_[i].speed;
        wanted = std::min(wanted, std::sqrt(v * v + 2.0f * deceleration * distance));
    }
    return wanted;
}

void Autopilot::OnPhysicsStep() {
    CarController* c = Car();
    if (!c)
        return;
    if (finished_ || course_.empty()) {
        c->input = CarInput{0.0f, 0.0f, 1.0f, false};
        return;
    }
    const Transform& t = c->object().transform();
    glm::vec3 pos = t.position();

    // Passed the next waypoint: close to it, or beyond the line through it across the leg.
    for (;;) {
        glm::vec3 target = course_[next_].position;
        glm::vec3 from = next_ > 0 ? course_[next_ - 1].position : pos;
        glm::vec3 leg = Flat(target - from);
        bool close = glm::length(Flat(target - pos)) < arriveRadius;
        bool beyond =
            glm::length(leg) > 1e-3f && glm::dot(Flat(pos - target), leg) > 0.0f && next_ > 0;
        if (!close && !beyond)
            break;
        if (++next_ >= static_cast<int>(course_.size())) {
            if (!loop) {
                finished_ = true;
                c->input = CarInput{0.0f, 0.0f, 1.0f, false};
                return;
            }
            next_ = 0;
        }
    }

    float speed = c->speed();
    targetSpeed_ = WantedSpeed(pos);
    CarInput in;
    if (c->airborne()) {
        // Straight through the air; the throttle stays as it was so the landing pulls away.
        in.throttle = c->input.throttle;
        in.steer = 0.0f;
        c->input = in;
        return;
    }

    float reach = std::max(lookAhead, std::abs(speed) * lookAheadTime);
    glm::vec3 aim = PursuedPoint(pos, reach);
    glm::vec3 local = glm::inverse(t.rotation()) * (aim - pos);
    float alpha = std::atan2(local.x, local.z);
    float distance = std::max(glm::length(glm::vec2(local.x, local.z)), 1e-3f);
    // Pure pursuit: the arc through the aim point, turned into a front-wheel angle.
    float curvature = 2.0f * std::sin(alpha) / distance;
    float wheelAngle = std::atan(c->settings.wheelBase * curvature);
    in.steer = std::clamp(wheelAngle / std::max(c->steerLimit(), 1e-3f), -1.0f, 1.0f);

    float error = targetSpeed_ - speed;
    if (error > 0.0f) {
        in.throttle = std::clamp(error * speedGain, 0.0f, 1.0f);
    } else if (-error > brakeMargin) {
        in.brake = std::clamp((-error - brakeMargin) * brakeGain, 0.0f, 1.0f);
    }
    c->input = in;
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::Autopilot, "Autopilot") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(waypoints);
    SL_FIELD(speeds);
    SL_FIELD(car);
    SL_FIELD(cruiseSpeed);
    SL_FIELD(lookAhead);
    SL_FIELD(lookAheadTime);
    SL_FIELD(arriveRadius);
    SL_FIELD(speedGain);
    SL_FIELD(brakeGain);
    SL_FIELD(brakeMargin);
    SL_FIELD(deceleration);
    SL_FIELD(cornerCut);
    SL_FIELD(cornerAccel);
    SL_FIELD(loop);
    type.Handler("Restart", &Autopilot::Restart);
}
