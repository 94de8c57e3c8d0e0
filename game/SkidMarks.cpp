#include <game/SkidMarks.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/RaycastVehicle.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/RenderQuality.h>
#include <kit/vehicle/CarController.h>

SL_REGISTER_COMPONENT(game::SkidMarks, "SkidMarks") {
    SL_FIELD(maxSegments);
    SL_FIELD(width);
    SL_FIELD(segmentLength);
    SL_FIELD(lifetime);
    SL_FIELD(slideFrom);
    SL_FIELD(minSpeed);
    SL_FIELD(lift);
    SL_FIELD(breakDistance);
    SL_FIELD(material);
}

namespace game {

namespace {
// The fade is written to the mesh this often (game seconds), not every frame: a step of a hundredth
// of the alpha cannot be seen, and the mesh is sent to the GPU only when it changed.
constexpr double kFadeInterval = 0.1;
}  // namespace

void SkidMarks::OnCreate() {
    const int n = std::max(maxSegments, 1);
    maxSegments = n;
    segments_.assign(static_cast<size_t>(n), Segment{});
    mesh_ = std::make_shared<sl::Mesh>();
    mesh_->positions.assign(static_cast<size_t>(n) * 4, transform().position());
    mesh_->normals.assign(static_cast<size_t>(n) * 4, glm::vec3(0.0f, 1.0f, 0.0f));
    mesh_->uvs.assign(static_cast<size_t>(n) * 4, glm::vec2(0.0f, 1.0f));
    mesh_->indices.resize(static_cast<size_t>(n) * 6);
    for (uint32_t s = 0; s < static_cast<uint32_t>(n); ++s) {
        // Corners: start-left, start-right, end-right, end-left; counter-clockwise seen from above.
        const uint32_t b = s * 4;
        const uint32_t tri[6] = {b, b + 2, b + 1, b, b + 3, b + 2};
        std::copy(tri, tri + 6, mesh_->indices.begin() + s * 6);
    }
    mesh_->MarkChanged();
    // The marks stay where they were laid: an object of their own at the world's origin, not a
    // child of the car.
    sl::Object* o = engine().CreateObject(object().name() + "SkidMarks");
    auto* r = o->AddComponent<sl::MeshRenderer>();
    r->mesh = mesh_;
    r->castShadows = false;
    if (material)
        r->SetSharedMaterial(material);
    r->SetEnabled(false);  // no draw until there is a mark
    strip_ = o;
}

void SkidMarks::OnDestroy() {
    if (sl::Object* o = strip_.get())
        engine().Destroy(o);
}

void SkidMarks::Clear() {
    for (int s = 0; s < maxSegments && s < static_cast<int>(segments_.size()); ++s) {
        if (segments_[static_cast<size_t>(s)].live)
            Collapse(s, mesh_->positions[static_cast<size_t>(s) * 4]);
    }
    live_ = 0;
    for (Track& t : tracks_) t = Track{};
    changed_ = true;
}

void SkidMarks::OnFrame() {
    auto* car = object().GetComponent<sl::vehicle::CarController>();
    sl::RaycastVehicle* v = car ? car->vehicle() : nullptr;
    const double now = engine().time().time();
    const bool high = sl::CurrentRenderQuality(engine()) == sl::RenderQuality::High;
    if (v && v->wheelCount() >= 2 && mesh_) {
        const float speed = std::abs(car->speed());
        const bool handbrake = car->appliedInput().handbrake;
        for (int k = 0; k < 2; ++k) {
            Track& track = tracks_[k];
            const sl::WheelState& w = v->wheel(v->wheelCount() - 2 + k);  // the rear pair
            // Sliding tyres mark, the harder the slide the darker; a locked rear wheel always.
            float strength = 0.0f;
            if (w.skid < slideFrom)
                strength = 0.45f + 0.55f * std::clamp((slideFrom - w.skid) / slideFrom, 0.0f, 1.0f);
            if (handbrake)
                strength = std::max(strength, 0.8f);
            const bool marks = high && w.grounded && speed > minSpeed && strength > 0.0f;
            if (!marks) {
                track.marking = false;
                continue;
            }
            glm::vec3 n = glm::length(w.contactNormal) > 0.5f ? glm::normalize(w.contactNormal)
                                                              : glm::vec3(0.0f, 1.0f, 0.0f);
            Lay(track, w.contactPoint + n * lift, n, strength, now);
        }
    }
    if (changed_ || (live_ > 0 && now - lastFade_ >= kFadeInterval))
        Fade(now);
}

void SkidMarks::Lay(Track& track, const glm::vec3& at, const glm::vec3& normal, float strength,
                    double now) {
    if (!track.marking || glm::distance(at, track.last) > breakDistance) {
        // A new strip starts here (or again after a jump of the car: a respawn, a landing).
        track.marking = true;
        track.hasEdges = false;
        track.last = at;
        track.lastBorn = now;
        return;
    }
    const float d = glm::distance(at, track.last);
    if (d < segmentLength)
        return;
    const glm::vec3 dir = (at - track.last) / d;
    glm::vec3 side = glm::cross(normal, dir);
    const float sideLength = glm::length(side);
    if (sideLength < 1e-4f)
        return;
    side *= width * 0.5f / sideLength;
    const int slot = next_;
    next_ = (next_ + 1) % maxSegments;
    Segment& seg = segments_[static_cast<size_t>(slot)];
    if (!seg.live)
        ++live_;  // otherwise the oldest piece is taken again
    seg.live = true;
    seg.bornStart = track.lastBorn;
    seg.bornEnd = now;
    seg.strength = strength;
    const size_t b = static_cast<size_t>(slot) * 4;
    // Joined to the piece before, so the strip has no gaps or overlaps where it bends.
    mesh_->positions[b + 0] = track.hasEdges ? track.left : track.last - side;
    mesh_->positions[b + 1] = track.hasEdges ? track.right : track.last + side;
    mesh_->positions[b + 2] = at + side;
    mesh_->positions[b + 3] = at - side;
    for (size_t i = 0; i < 4; ++i) mesh_->normals[b + i] = normal;
    track.left = at - side;
    track.right = at + side;
    track.hasEdges = true;
    track.last = at;
    track.lastBorn = now;
    ++laid_;
    changed_ = true;
}

// The texture's alpha falls along v: v = 0 is a fresh mark at full strength, v = 1 is gone.
void SkidMarks::Fade(double now) {
    lastFade_ = now;
    const double life = std::max(static_cast<double>(lifetime), 1e-3);
    for (int s = 0; s < maxSegments; ++s) {
        Segment& seg = segments_[static_cast<size_t>(s)];
        if (!seg.live)
            continue;
        const double ageEnd = now - seg.bornEnd;  // the younger end
        if (ageEnd >= life) {
            Collapse(s, mesh_->positions[static_cast<size_t>(s) * 4]);
            seg.live = false;
            --live_;
            continue;
        }
        auto v = [&](double born) {
            const double left = std::clamp(1.0 - (now - born) / life, 0.0, 1.0);
            return static_cast<float>(1.0 - seg.strength * left);
        };
        const float vStart = v(seg.bornStart), vEnd = v(seg.bornEnd);
        const size_t b = static_cast<size_t>(s) * 4;
        mesh_->uvs[b + 0] = {0.0f, vStart};
        mesh_->uvs[b + 1] = {1.0f, vStart};
        mesh_->uvs[b + 2] = {1.0f, vEnd};
        mesh_->uvs[b + 3] = {0.0f, vEnd};
    }
    mesh_->MarkChanged();
    changed_ = false;
    if (auto* r = strip_ ? strip_->GetComponent<sl::MeshRenderer>() : nullptr;
        r && r->enabled() != (live_ > 0))
        r->SetEnabled(live_ > 0);
}

// A piece out of use: all four corners on one point, so it draws no pixel (and keeps the mesh's
// bounds where the marks are).
void SkidMarks::Collapse(int slot, const glm::vec3& at) {
    const size_t b = static_cast<size_t>(slot) * 4;
    for (size_t i = 0; i < 4; ++i) {
        mesh_->positions[b + i] = at;
        mesh_->uvs[b + i] = {0.0f, 1.0f};
    }
}

}  // namespace game
