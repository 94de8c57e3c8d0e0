#include <game/CourseBuilder.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/BoxCollider.h>
#include <engine/physics/MeshCollider.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <game/CheckPoint.h>
#include <game/CourseGeometry.h>
#include <game/LevelComplete.h>
#include <game/LevelFailed.h>

SL_REGISTER_COMPONENT(game::CourseBuilder, "CourseBuilder") {
    SL_FIELD(course);
    SL_FIELD(checkPoints);
    SL_FIELD(trackColor);
    SL_FIELD(rampColor);
    SL_FIELD(wallColor);
    SL_FIELD(checkPointColor);
    SL_FIELD(finishColor);
    SL_FIELD(slowMotionColor);
    SL_FIELD(beamColor);
    SL_FIELD(trackMaterial);
    SL_FIELD(bendMaterial);
    SL_FIELD(rampMaterial);
    SL_FIELD(landingMaterial);
    SL_FIELD(wallMaterial);
    SL_FIELD(beamMaterial);
    SL_FIELD(checkPointBanner);
    SL_FIELD(finishBanner);
    SL_FIELD(slowMotionBanner);
    SL_FIELD(thickness);
    SL_FIELD(wallHeight);
    SL_FIELD(cruiseSpeed);
    SL_FIELD(runOff);
}

namespace game {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kWallThickness = 0.6f;
constexpr float kMaxSpeed = 34.0f;
// Margin added to a gap for the car's own length and a safe touch-down past the edge, m.
constexpr float kJumpMargin = 5.0f;
// m of track behind the start marker.
constexpr float kStartPad = 15.0f;
// A car meeting a wall at an angle slides along it and keeps most of its speed: no friction, and
// only a little bounce so that it is not thrown back across the track.
constexpr float kWallFriction = 0.0f;
constexpr float kWallBounce = 0.1f;
// Bends are swept in steps of at most this many degrees: the walls' chords then stay within a
// few millimetres of the true arc.
constexpr float kBendStepDegrees = 3.0f;
// How far a wall block on the outside of a bend reaches into its neighbours, m.
constexpr float kJointOverlap = 1.0f;
// The builder's own check: steps, gaps and walls inside the track above this are faults, m.
constexpr float kJoinTolerance = 0.03f;

glm::quat Yaw(float yaw) {
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

// A point of a box made by the builder, in the course's space, from its unit-box coordinates
// (each -0.5 .. 0.5): what was built, read back from the object.
glm::vec3 BoxPoint(const sl::Object& box, const glm::vec3& unit) {
    const sl::Transform& t = box.transform();
    return t.localPosition() + t.localRotation() * (t.localScale() * unit);
}

// The corners of a wall block's face towards the track (`side` -1 = a wall on the left).
void AddWallFace(BuiltPiece& piece, const sl::Object& wall, float side) {
    for (float y : {-0.5f, 0.5f}) {
        for (float z : {-0.5f, 0.5f})
            piece.wallCorners.push_back(BoxPoint(wall, {-side * 0.5f, y, z}));
    }
}

void MakeWallCollider(sl::Object& o) {
    auto* c = o.AddComponent<sl::BoxCollider>();
    c->friction = kWallFriction;
    c->bounciness = kWallBounce;
}
glm::vec3 Forward(float yaw) {
    return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

std::shared_ptr<sl::Material> Coloured(const sl::Color& c) {
    auto m = std::make_shared<sl::Material>("Lit");
    m->SetColor("_Color", c);
    return m;
}

// Field values written by the builder itself need no scene to resolve references in.
struct PlainFields final : sl::FieldContext {
    sl::Result<sl::Object*> ResolveObject(const sl::Value&) override {
        return sl::Error{"no references here"};
    }
    sl::Result<std::shared_ptr<sl::Asset>> LoadAsset(std::type_index, const sl::Value&) override {
        return sl::Error{"no assets here"};
    }
};

}  // namespace

void CourseBuilder::OnCreate() {
    Build();
}

int CourseBuilder::BendSteps(float degrees) {
    return std::max(2, static_cast<int>(std::ceil(std::abs(degrees) / kBendStepDegrees)));
}

float CourseBuilder::length() const {
    float total = 0.0f;
    for (size_t i = 1; i < path_.size(); ++i)
        total += glm::length(path_[i].position - path_[i - 1].position);
    return total;
}

sl::Object* CourseBuilder::Box(sl::Object* parent, const char* name, const glm::vec3& center,
                               const glm::quat& rotation, const glm::vec3& size,
                               const std::shared_ptr<sl::Material>& material, bool collider) {
    sl::Object* o = engine().CreateObject(name, parent);
    o->transform().SetLocalPosition(center);
    o->transform().SetLocalRotation(rotation);
    o->transform().SetLocalScale(size);
    auto* r = o->AddComponent<sl::MeshRenderer>();
    // One box mesh for the whole course, so that its slabs and walls draw as instanced batches.
    if (!boxMesh_)
        boxMesh_ = sl::Mesh::Builtin("box");
    r->mesh = boxMesh_;
    r->SetSharedMaterial(material);
    if (collider)
        o->AddComponent<sl::BoxCollider>();
    return o;
}

sl::Object* CourseBuilder::WallBox(const glm::vec3& center, const glm::quat& rotation,
                                   const glm::vec3& size, bool visible) {
    sl::Object* o = nullptr;
    if (visible) {
        o = Box(track_, "Wall", center, rotation, size, wallMat_, false);
    } else {
        // A bend draws its wall as one ribbon; its blocks only collide.
        o = engine().CreateObject("WallBlock", track_);
        o->transform().SetLocalPosition(center);
        o->transform().SetLocalRotation(rotation);
        o->transform().SetLocalScale(size);
    }
    MakeWallCollider(*o);
    return o;
}

void CourseBuilder::Grow(const glm::vec3& p) {
    boundsMin_ = glm::min(boundsMin_, p);
    boundsMax_ = glm::max(boundsMax_, p);
}

void CourseBuilder::AddPoint(const glm::vec3& local, float speed, bool airborne) {
    path_.push_back({transform().TransformPoint(local), speed, airborne});
}

// A box whose top face runs along the centre line from `from` to `to` (flat, up or down), with
// optional side walls. Its top face ends exactly at both points, so consecutive slabs meet edge to
// edge with no overlap (an overlap of coplanar faces flickers and shades as a streak).
void CourseBuilder::Slab(const Cursor& from, const glm::vec3& to, float width, bool walls,
                         const std::shared_ptr<sl::Material>& mat, float roll) {
    glm::vec3 along = to - from.position;
    float flat = glm::length(glm::vec2(along.x, along.z));
    float len = glm::length(along);
    if (len < 1e-4f)
        return;
    float pitch = -std::atan2(along.y, flat);
    glm::quat rot = Yaw(from.yaw) * glm::angleAxis(pitch, glm::vec3(1, 0, 0)) *
                    glm::angleAxis(roll, glm::vec3(0, 0, 1));
    glm::vec3 up = rot * glm::vec3(0, 1, 0);
    glm::vec3 right = rot * glm::vec3(1, 0, 0);
    glm::vec3 mid = (from.position + to) * 0.5f;
    sl::Object* slab =
        Box(track_, "Slab", mid - up * (thickness * 0.5f), rot, {width, thickness, len}, mat, true);
    BuiltPiece* piece = built_pieces_.empty() ? nullptr : &built_pieces_.back();
    if (piece) {
        TrackSection start, end;
        start.centre = BoxPoint(*slab, {0.0f, 0.5f, -0.5f});
        end.centre = BoxPoint(*slab, {0.0f, 0.5f, 0.5f});
        for (TrackSection* cut : {&start, &end}) {
            cut->forward = rot * glm::vec3(0, 0, 1);
            cut->right = right;
            cut->up = up;
            cut->width = width;
        }
        if (!piece->surfaced)
            piece->start = start;
        piece->end = end;
        piece->surfaced = true;
        piece->width = width;
        if (piece->centreLine.empty())
            piece->centreLine.push_back(start.centre);
        piece->centreLine.push_back(end.centre);
    }
    if (walls) {
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 c = mid + right * (side * (width + kWallThickness) * 0.5f) +
                          up * (wallHeight * 0.5f - thickness * 0.5f);
            sl::Object* wall = WallBox(c, rot, {kWallThickness, wallHeight + thickness, len}, true);
            if (piece)
                RecordWall(*piece, *wall, side);
        }
    }
    float half = width * 0.5f + kWallThickness;
    for (const glm::vec3& p : {from.position, to}) {
        Grow(p + right * half - up * thickness);
        Grow(p - right * half - up * thickness);
        Grow(p + up * wallHeight);
    }
}

void CourseBuilder::RecordWall(BuiltPiece& piece, const sl::Object& wall, float side) {
    int s = side < 0.0f ? 0 : 1;
    glm::vec3 start = BoxPoint(wall, {-side * 0.5f, -0.5f, -0.5f});
    glm::vec3 end = BoxPoint(wall, {-side * 0.5f, -0.5f, 0.5f});
    if (!piece.wall[s])
        piece.wallStart[s] = start;
    piece.wallEnd[s] = end;
    piece.wall[s] = true;
    AddWallFace(piece, wall, side);
}

// A bend as one swept piece: a ribbon of track (which is also its collider) and, with walls, a
// ribbon of wall per side drawn whole and collided as blocks on the chords of its inner face.
// The chords of the outer wall lie on the track side of the arc by a few millimetres at most and
// those of the inner wall off it, so no block corner reaches into the driving line.
void CourseBuilder::Bend(Cursor& c, const CoursePiece& p, float width, bool walls, float speed) {
    int steps = BendSteps(p.angle);
    std::vector<TrackSection> sections = BendSections(c.position, c.yaw, glm::radians(p.angle),
                                                      p.radius, width, glm::radians(p.bank), steps);

    sl::Object* surface = engine().CreateObject("Bend", track_);
    auto* r = surface->AddComponent<sl::MeshRenderer>();
    r->mesh = TrackRibbonMesh(sections, thickness);
    r->SetSharedMaterial(bendRibbonMat_);
    surface->AddComponent<sl::MeshCollider>()->mesh = r->mesh;

    BuiltPiece* piece = built_pieces_.empty() ? nullptr : &built_pieces_.back();
    if (piece) {
        piece->surfaced = true;
        piece->start = sections.front();
        piece->end = sections.back();
        piece->width = width;
        for (const TrackSection& s : sections) piece->centreLine.push_back(s.centre);
    }
    if (walls) {
        for (float side : {-1.0f, 1.0f}) {
            sl::Object* ribbon = engine().CreateObject("BendWall", track_);
            auto* wr = ribbon->AddComponent<sl::MeshRenderer>();
            wr->mesh = WallRibbonMesh(sections, side, wallHeight, thickness, kWallThickness);
            wr->SetSharedMaterial(wallRibbonMat_);
            // Collided as blocks on the chords of the inner face. On the outside of the bend the
            // faces meet at a slight inward angle, so a car scraping along with its body a little
            // into one block would catch on the end of the next and stop dead; there each block
            // reaches kJointOverlap into its neighbours, hidden behind their faces (1 m along a
            // 3 degree joint is 5 cm behind the face), so no end is within reach. On the inside
            // the faces turn away from the car and an overlap would stick into the track.
            const bool outside = (p.angle > 0.0f) == (side < 0.0f);
            const size_t blocks = sections.size() - 1;
            for (size_t k = 0; k < blocks; ++k) {
                const TrackSection& a = sections[k];
                const TrackSection& b = sections[k + 1];
                glm::vec3 e0 = a.Edge(side), e1 = b.Edge(side);
                glm::vec3 forward = e1 - e0;
                float len = glm::length(forward);
                if (len < 1e-4f)
                    continue;
                forward /= len;
                glm::vec3 up = glm::normalize(a.up + b.up);
                glm::vec3 right = glm::normalize(glm::cross(up, forward));
                up = glm::cross(forward, right);
                glm::quat rot = glm::quat_cast(glm::mat3(right, up, forward));
                // Not past the bend's own ends: the straights' walls meet it there.
                float back = outside && k > 0 ? kJointOverlap : 0.0f;
                float ahead = outside && k + 1 < blocks ? kJointOverlap : 0.0f;
                glm::vec3 centre = (e0 + e1) * 0.5f + forward * ((ahead - back) * 0.5f) +
                                   right * (side * kWallThickness * 0.5f) +
                                   up * (wallHeight * 0.5f - thickness * 0.5f);
                sl::Object* block =
                    WallBox(centre, rot,
                            {kWallThickness, wallHeight + thickness, len + back + ahead}, false);
                if (piece)
                    RecordWall(*piece, *block, side);
            }
        }
    }
    for (size_t k = 1; k < sections.size(); ++k) AddPoint(sections[k].centre, speed, false);
    for (const TrackSection& s : sections) {
        float half = width * 0.5f + kWallThickness;
        Grow(s.centre + s.right * half - s.up * thickness);
        Grow(s.centre - s.right * half - s.up * thickness);
        Grow(s.centre + s.up * wallHeight);
    }
    c.position = sections.back().centre;
    c.yaw += glm::radians(p.angle);
}

// Two posts and a bar across the track, drawn only.
void CourseBuilder::Gate(sl::Object* holder, float width, const std::shared_ptr<sl::Material>& mat,
                         const std::shared_ptr<sl::Material>& banner) {
    const float h = 5.0f;
    for (float side : {-1.0f, 1.0f}) {
        Box(holder, "Post", {side * (width * 0.5f + 0.3f), h * 0.5f, 0.0f}, glm::quat(1, 0, 0, 0),
            {0.4f, h, 0.4f}, mat, false);
    }
    if (banner) {
        // A banner with its word, about as tall as its picture is for its width.
        float w = width + 1.0f;
        Box(holder, "Banner", {0.0f, h, 0.0f}, glm::quat(1, 0, 0, 0),
            {w, std::clamp(w / 8.0f, 1.2f, 2.2f), 0.3f}, banner, false);
    } else {
        Box(holder, "Bar", {0.0f, h, 0.0f}, glm::quat(1, 0, 0, 0), {width + 1.0f, 0.5f, 0.4f}, mat,
            false);
    }
}

void CourseBuilder::UseSurfaceMaterials() {
    if (trackMaterial)
        trackMat_ = trackMaterial;
    if (rampMaterial)
        rampMat_ = rampMaterial;
    if (wallMaterial)
        wallMat_ = wallMaterial;
    if (beamMaterial)
        beamMat_ = beamMaterial;
    landingMat_ = landingMaterial ? landingMaterial : rampMat_;
    auto ribbon = [](const std::shared_ptr<sl::Material>& m) {
        if (!m->HasProperty("_MetreUV") || m->GetFloat("_MetreUV") == 0.0f)
            return m;
        auto copy = m->Clone();
        copy->SetFloat("_MetreUV", 3.0f);
        return copy;
    };
    bendRibbonMat_ = ribbon(bendMaterial ? bendMaterial : trackMat_);
    wallRibbonMat_ = ribbon(wallMat_);
}

// Speed wanted at the foot of ramp `rampIndex` to clear the gap after it: the launch speed that
// carries the car over the gap (plus a margin) from the ramp's lip, plus what the climb costs.
float CourseBuilder::JumpSpeed(size_t rampIndex) const {
    const auto& pieces = course->pieces;
    const CoursePiece& ramp = pieces[rampIndex];
    size_t next = rampIndex + 1;
    while (next < pieces.size() && pieces[next].kind == CoursePieceKind::CheckPoint) ++next;
    if (next >= pieces.size() || pieces[next].kind != CoursePieceKind::Gap)
        return cruiseSpeed;
    const CoursePiece& gap = pieces[next];
    float theta = std::atan2(ramp.rise, ramp.length);
    float reach = gap.length + kJumpMargin;
    float denom = 2.0f * std::cos(theta) * std::cos(theta) * (reach * std::tan(theta) + gap.drop);
    if (denom <= 0.0f)
        return kMaxSpeed;
    float lip2 = kGravity * reach * reach / denom;
    float foot = std::sqrt(lip2 + 2.0f * kGravity * ramp.rise);
    return std::clamp(std::max(cruiseSpeed, foot * 1.12f), 0.0f, kMaxSpeed);
}

float CourseBuilder::SpeedBefore(size_t pieceIndex) const {
    const auto& pieces = course->pieces;
    for (size_t j = pieceIndex + 1; j < pieces.size(); ++j) {
        CoursePieceKind k = pieces[j].kind;
        if (k == CoursePieceKind::CheckPoint || k == CoursePieceKind::SlowMotion)
            continue;
        return k == CoursePieceKind::Ramp ? JumpSpeed(j) : cruiseSpeed;
    }
    return cruiseSpeed;
}

// A trigger across the track that sets the speed of time for whatever drives through. The zone's
// component comes from the props module by its registered name, so the course has no link to it.
void CourseBuilder::TimeZone(const Cursor& at, float width, float timeScale, bool gate) {
    sl::Object* zone = engine().CreateObject(gate ? "SlowMotion" : "NormalTime", &object());
    zone->transform().SetLocalPosition(at.position);
    zone->transform().SetLocalRotation(Yaw(at.yaw));
    auto* trigger = zone->AddComponent<sl::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {width + 2.0f, 6.0f, 2.0f};
    trigger->center = {0.0f, 3.0f, 0.0f};
    if (gate)
        Gate(zone, width, slowMat_, slowMotionBanner);
    timeZones_.emplace_back(zone);
    const sl::ComponentType* type = engine().types().Find("TimeSpeed");
    const sl::FieldInfo* field = type ? type->FindField("timeSpeed") : nullptr;
    sl::Component* speed = field ? engine().types().AddTo(*zone, "TimeSpeed") : nullptr;
    PlainFields context;
    if (!speed || !field->read(*speed, sl::Value(static_cast<double>(timeScale)), context).ok()) {
        sl::LogWarning("GAME: course '" + object().Path() +
                       "' has a slow-motion zone but no TimeSpeed component to run it");
    }
}

void CourseBuilder::Build() {
    if (built_)
        return;
    if (!course) {
        sl::LogWarning("GAME: course builder on '" + object().Path() + "' has no course to build");
        return;
    }
    built_ = true;
    PrepareMaterials();
    StartBuild();
    Laying lay;
    LayStartPad(lay);
    const auto& pieces = course->pieces;
    for (size_t i = 0; i < pieces.size(); ++i) LayPiece(i, lay);
    AddFailZone();
    CheckWhatWasBuilt();
}

void CourseBuilder::PrepareMaterials() {
    trackMat_ = Coloured(trackColor);
    rampMat_ = Coloured(rampColor);
    wallMat_ = Coloured(wallColor);
    checkMat_ = Coloured(checkPointColor);
    finishMat_ = Coloured(finishColor);
    slowMat_ = Coloured(slowMotionColor);
    beamMat_ = Coloured(beamColor);
    UseSurfaceMaterials();
}

void CourseBuilder::StartBuild() {
    timeZones_.clear();
    track_ = engine().CreateObject("Track", &object());
    if (!checkPoints) {
        sl::Object* existing = object().FindChild("CheckPoints");
        checkPoints = existing ? existing : engine().CreateObject("CheckPoints", &object());
    }
    path_.clear();
    built_pieces_.clear();
    faults_.clear();
    boundsMin_ = boundsMax_ = glm::vec3(0.0f);
}

// A pad behind the start, so that a car standing on the start marker has all four wheels down,
// closed by a wall.
void CourseBuilder::LayStartPad(Laying& lay) {
    Cursor pad;
    pad.position = {0.0f, 0.0f, -kStartPad};
    // Its faults are reported at the first piece, which it leads into.
    BeginPiece(0, "start pad",
               course->pieces.empty() ? sl::SourceLocation{} : course->pieces.front().location);
    Slab(pad, lay.cursor.position, course->width, course->walls, trackMat_);
    MakeWallCollider(
        *Box(track_, "StartWall", {0.0f, wallHeight, -kStartPad - kWallThickness * 0.5f},
             glm::quat(1, 0, 0, 0),
             {course->width + 2.0f * kWallThickness, wallHeight * 2.0f + thickness, kWallThickness},
             wallMat_, false));
    AddPoint(lay.cursor.position, cruiseSpeed, false);
}

void CourseBuilder::LayPiece(size_t i, Laying& lay) {
    const CoursePiece& p = course->pieces[i];
    Cursor& c = lay.cursor;
    float width = p.width > 0.0f ? p.width : course->width;
    bool walls = p.walls < 0 ? course->walls : p.walls == 1;
    glm::vec3 f = Forward(c.yaw);
    if (p.kind != CoursePieceKind::CheckPoint && p.kind != CoursePieceKind::SlowMotion) {
        BeginPiece(i, p.kind == CoursePieceKind::Finish ? "run-off" : CoursePieceKindName(p.kind),
                   p.location);
    }
    switch (p.kind) {
        case CoursePieceKind::Straight: {
            glm::vec3 to = c.position + f * p.length;
            Slab(c, to, width, walls, width < course->width * 0.75f ? beamMat_ : trackMat_);
            // A straight that runs into a ramp is the run-up: ask for the jump's speed at its
            // end.
            c.position = to;
            AddPoint(c.position, SpeedBefore(i), false);
            break;
        }
        case CoursePieceKind::Ramp: {
            glm::vec3 to = c.position + f * p.length + glm::vec3(0, p.rise, 0);
            Slab(c, to, width, walls, rampMat_);
            c.position = to;
            AddPoint(c.position, JumpSpeed(i), false);
            break;
        }
        case CoursePieceKind::Landing: {
            glm::vec3 to = c.position + f * p.length - glm::vec3(0, p.drop, 0);
            Slab(c, to, width, walls, landingMat_);
            c.position = to;
            // Straight into the next ramp when jumps are stacked.
            AddPoint(c.position, SpeedBefore(i), false);
            if (lay.slowed) {
                // A few metres on, so that the car is down on all four wheels first.
                Cursor after = c;
                after.position += f * 4.0f;
                TimeZone(after, width, 1.0f, false);
                lay.slowed = false;
            }
            break;
        }
        case CoursePieceKind::Gap: {
            float speed = path_.empty() ? cruiseSpeed : path_.back().speed;
            c.position += f * p.length - glm::vec3(0, p.drop, 0);
            AddPoint(c.position, speed, true);
            Grow(c.position);
            break;
        }
        case CoursePieceKind::Turn: {
            // Cornering speed with some grip to spare.
            // A banked turn holds more: the lean carries part of the load.
            float lean = std::tan(glm::radians(p.bank));
            float speed = std::min(cruiseSpeed, std::sqrt((0.55f + lean) / (1.0f - 0.55f * lean) *
                                                          kGravity * p.radius));
            if (!path_.empty())
                path_.back().speed = std::min(path_.back().speed, speed);
            Bend(c, p, width, walls, speed);
            break;
        }
        case CoursePieceKind::CheckPoint:
            PlaceCheckPoint(c, width, lay.checkPoints++);
            break;
        case CoursePieceKind::SlowMotion:
            TimeZone(c, width, p.timeScale, true);
            lay.slowed = true;
            break;
        case CoursePieceKind::Finish:
            PlaceFinish(c, width);
            break;
    }
}

void CourseBuilder::PlaceCheckPoint(const Cursor& c, float width, int index) {
    sl::Object* cp = engine().CreateObject("CheckPoint" + std::to_string(index), checkPoints.get());
    cp->transform().SetPosition(transform().TransformPoint(c.position));
    cp->transform().SetRotation(transform().rotation() * Yaw(c.yaw));
    // The chain starts with only its first checkpoint armed.
    if (index > 0)
        cp->SetActive(false);
    auto* trigger = cp->AddComponent<sl::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {width + 2.0f, 6.0f, 2.0f};
    trigger->center = {0.0f, 3.0f, 0.0f};
    cp->AddComponent<CheckPoint>();
    Gate(cp, width, checkMat_, checkPointBanner);
}

// The finish line with its celebration, and room to stop after it, closed by a wall.
void CourseBuilder::PlaceFinish(const Cursor& c, float width) {
    glm::vec3 f = Forward(c.yaw);
    sl::Object* fin = engine().CreateObject("Finish", &object());
    fin->transform().SetLocalPosition(c.position);
    fin->transform().SetLocalRotation(Yaw(c.yaw));
    auto* trigger = fin->AddComponent<sl::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {width + 2.0f, 6.0f, 2.0f};
    trigger->center = {0.0f, 3.0f, 0.0f};
    sl::Object* fx = engine().CreateObject("Celebration", fin);
    // Set up before it comes to life: a system plays on awake unless told otherwise, and this
    // one would go off over the finish as the level is built.
    fx->SetActive(false);
    fx->transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
    auto* ps = fx->AddComponent<sl::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    ps->main.duration = 2.0f;
    ps->main.startLifetime = {1.2f, 2.2f};
    ps->main.startSpeed = {6.0f, 12.0f};
    ps->main.startSize = {0.3f, 0.7f};
    ps->main.gravityModifier = 1.0f;
    ps->main.simulationSpace = sl::ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {sl::ParticleBurst{0.0f, 120, 1, 0.01f}};
    ps->shape.shapeType = sl::ParticleShapeType::Sphere;
    ps->shape.radius = 1.0f;
    ps->shape.randomizeDirection = 1.0f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.start = sl::Color(1.0f, 0.85f, 0.2f, 1.0f);
    ps->colorOverLifetime.end = sl::Color(1.0f, 0.3f, 0.1f, 0.0f);
    fx->SetActive(true);
    auto* finishComponent = fin->AddComponent<LevelComplete>();
    finishComponent->celebration = ps;
    Gate(fin, width, finishMat_, finishBanner);
    finish_ = fin;
    glm::vec3 to = c.position + f * runOff;
    Slab(c, to, width, true, trackMat_);
    glm::quat rot = Yaw(c.yaw);
    MakeWallCollider(
        *Box(track_, "EndWall", to + f * (kWallThickness * 0.5f) + glm::vec3(0, wallHeight, 0), rot,
             {width + 2.0f * kWallThickness, wallHeight * 2.0f + thickness, kWallThickness},
             wallMat_, false));
    AddPoint(c.position + f * 8.0f, 4.0f, false);
    AddPoint(to - f * 6.0f, 0.0f, false);
}

// One fail zone under everything: whatever leaves the track falls into it.
void CourseBuilder::AddFailZone() {
    const float margin = 60.0f;
    glm::vec3 size = boundsMax_ - boundsMin_ + glm::vec3(2.0f * margin, 0.0f, 2.0f * margin);
    glm::vec3 center = (boundsMin_ + boundsMax_) * 0.5f;
    sl::Object* fail = engine().CreateObject("FailZone", &object());
    fail->transform().SetLocalPosition({center.x, boundsMin_.y - 8.0f, center.z});
    auto* zone = fail->AddComponent<sl::BoxCollider>();
    zone->isTrigger = true;
    zone->size = {size.x, 4.0f, size.z};
    fail->AddComponent<LevelFailed>();
    failZone_ = fail;
}

// The builder checks what it made: a course that fails says where.
void CourseBuilder::CheckWhatWasBuilt() {
    faults_ = CheckCourseGeometry(built_pieces_, kJoinTolerance);
    for (const CourseFault& fault : faults_) sl::LogError("GAME: course " + fault.message);
    built_pieces_.clear();
}

void CourseBuilder::BeginPiece(size_t index, const char* kind, const sl::SourceLocation& location) {
    BuiltPiece piece;
    piece.piece = index;
    piece.kind = kind;
    piece.location = location;
    built_pieces_.push_back(std::move(piece));
}

}  // namespace game
