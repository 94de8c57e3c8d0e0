/*
 * Keeps an object's pose as local position, rotation and scale, and works out the world pose from
 * the chain of parents on demand. A setter writes local values, raises the version and marks
 * cached matrices below it stale; the next read rebuilds them, parents first. World setters
 * convert through the parent and end in the same local values. The drawn poses are a layer on top:
 * the nearest body's last physics step, blended by the clock's step fraction, gives a move that is
 * applied to the simulated pose without changing it.
 */
#include <engine/core/Transform.h>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sl {

namespace {
// The y angle comes from an arcsine and stays within -90..90, so angles may not read back as they
// were set: a y of 120 returns as 60 with x and z turned by 180.
glm::vec3 ToDegrees(const glm::quat& q) {
    return glm::degrees(glm::eulerAngles(q));
}
}  // namespace

void Transform::MarkWorldDirty() {
    ++version_;
    // A dirty object's descendants are all dirty already (a world value is only computed after
    // its ancestors'), so the walk can stop there.
    if (worldDirty_)
        return;
    worldDirty_ = true;
    // The inverse is only kept while the world matrix is current, so both flags fall together.
    inverseKept_ = false;
    for (Object* child : owner_.children()) child->transform().MarkWorldDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    worldDirty_ = false;  // force the walk below to reach the children
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalized on every write, so repeated small turns (RotateLocal) cannot let the quaternion's
    // length drift.
    localRotation_ = glm::normalize(q);
    worldDirty_ = false;
    MarkWorldDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    worldDirty_ = false;
    MarkWorldDirty();
}

void Transform::SetLocalEulerDegrees(const glm::vec3& degrees) {
    SetLocalRotation(glm::quat(glm::radians(degrees)));
}

glm::vec3 Transform::localEulerDegrees() const {
    return ToDegrees(localRotation_);
}

glm::mat4 Transform::localMatrix() const {
    // Translation * rotation * scale written out: the rotation's columns scaled, the position
    // last (three full matrix products otherwise, on every moved object's world matrix).
    const glm::mat3 r = glm::toMat3(localRotation_);
    return glm::mat4(glm::vec4(r[0] * localScale_.x, 0.0f), glm::vec4(r[1] * localScale_.y, 0.0f),
                     glm::vec4(r[2] * localScale_.z, 0.0f), glm::vec4(localPosition_, 1.0f));
}

const glm::mat4& Transform::localToWorld() const {
    if (worldDirty_) {
        const Object* parent = owner_.parent();
        // Asking the parent first also refreshes it, so a current matrix implies current
        // ancestors: the rule MarkWorldDirty's early stop relies on.
        world_ = parent ? parent->transform().localToWorld() * localMatrix() : localMatrix();
        worldDirty_ = false;
    }
    return world_;
}

const glm::mat4& Transform::worldToLocal() const {
    // Must come before the flag is tested: it brings world_ up to date, and the inverse is taken
    // from that.
    const glm::mat4& world = localToWorld();
    if (!inverseKept_) {
        inverseWorld_ = glm::inverse(world);
        inverseKept_ = true;
    }
    return inverseWorld_;
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorld()[3]);
}

// Multiplies the rotations up the chain instead of taking them out of the world matrix, where
// scale is mixed in.
glm::quat Transform::rotation() const {
    const Object* parent = owner_.parent();
    return parent ? parent->transform().rotation() * localRotation_ : localRotation_;
}

// Componentwise product that ignores rotations between levels: under a parent scaled (2, 1, 1), an
// unscaled child turned by 90 degrees still reports (2, 1, 1).
glm::vec3 Transform::lossyScale() const {
    const Object* parent = owner_.parent();
    return parent ? parent->transform().lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::eulerDegrees() const {
    return ToDegrees(rotation());
}

void Transform::SetPosition(const glm::vec3& p) {
    const Object* parent = owner_.parent();
    SetLocalPosition(parent ? parent->transform().InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    const Object* parent = owner_.parent();
    // Solves parent * local = q for local, the reverse of rotation().
    SetLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // As SetPosition then SetRotation, with one walk over the children.
    if (const Object* parent = owner_.parent()) {
        const Transform& above = parent->transform();
        localPosition_ = above.InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(above.rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    worldDirty_ = false;
    MarkWorldDirty();
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::vec3 toward = worldPoint - position();
    // The squared distance is compared, so this is a millionth of a unit; normalizing a shorter
    // vector would be unreliable.
    if (glm::dot(toward, toward) < 1e-12f)
        return;
    glm::vec3 f = glm::normalize(toward);
    glm::vec3 up = worldUp;
    // Looking straight along the up vector: any right vector does.
    if (glm::length(glm::cross(up, f)) < 1e-6f)
        up = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    // Right, up and forward become the matrix columns for +X, +Y and +Z. With up = +Y and f = +Z
    // this gives r = +X and u = +Y, the identity rotation.
    glm::vec3 r = glm::normalize(glm::cross(up, f));
    glm::vec3 u = glm::cross(f, r);
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

SteppedMotion& Transform::steppedMotion() {
    if (!stepped_)
        stepped_ = std::make_unique<SteppedMotion>();
    return *stepped_;
}

// The first transform upwards that has a record decides: if that record is out of date, the search
// ends with no offset instead of trying a body higher up.
const SteppedMotion::DrawnOffset* Transform::DrawOffset() const {
    for (const Transform* t = this; t;) {
        if (t->placedFromDrawnPoses_)
            return nullptr;
        if (const SteppedMotion* m = t->stepped_.get()) {
            // Only a record of the latest step, and only while nothing else has moved the body
            // since: a teleport is drawn where it went.
            const Time& time = t->owner_.engine().time();
            if (m->step != time.physicsStepCount() || m->version != t->version_)
                return nullptr;
            float share = time.stepFraction();
            SteppedMotion::DrawnOffset& d = m->drawn;
            if (d.step != m->step || d.version != m->version || d.share != share) {
                glm::quat drawnTurn = glm::slerp(m->fromRotation, m->toRotation, share);
                d.from = m->toPosition;
                // The turn that takes the step's end rotation to the drawn one: turn * toRotation
                // = drawnTurn.
                d.turn = glm::normalize(drawnTurn * glm::inverse(m->toRotation));
                // For a body that went from x = 0 to x = 4 with a share of 0.25, `to` is 1 and
                // `from` is 4, so a part at x = 6 is drawn at 1 + (6 - 4) = 3.
                d.to = glm::mix(m->fromPosition, m->toPosition, share);
                // x -> turn * x + (to - turn * from), as one affine matrix: one product for
                // each part the body carries.
                d.matrix = glm::toMat4(d.turn);
                d.matrix[3] = glm::vec4(d.to - d.turn * d.from, 1.0f);
                d.step = m->step;
                d.version = m->version;
                d.share = share;
            }
            return &d;
        }
        const Object* parent = t->owner_.parent();
        t = parent ? &parent->transform() : nullptr;
    }
    return nullptr;
}

bool Transform::DrawnLocalToWorld(glm::mat4& out) const {
    const SteppedMotion::DrawnOffset* d = DrawOffset();
    if (!d) {
        out = localToWorld();
        return false;
    }
    // The move is in world space, so it multiplies from the left, after the object's own matrix.
    out = d->matrix * localToWorld();
    return true;
}

glm::mat4 Transform::drawnLocalToWorld() const {
    glm::mat4 m;
    DrawnLocalToWorld(m);
    return m;
}

glm::vec3 Transform::drawnPosition() const {
    const SteppedMotion::DrawnOffset* d = DrawOffset();
    return d ? d->to + d->turn * (position() - d->from) : position();
}

glm::quat Transform::drawnRotation() const {
    const SteppedMotion::DrawnOffset* d = DrawOffset();
    return d ? glm::normalize(d->turn * rotation()) : rotation();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocal() * glm::vec4(p, 1.0f));
}

}  // namespace sl
