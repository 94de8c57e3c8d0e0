#pragma once
// Turns a course description (a level file) into the level's track under its own object: track
// and wall boxes with colliders, the checkpoint chain (child 0 armed, the rest inactive) under the
// checkpoint parent, a fail zone under the whole course and the finish volume with its
// celebration. It builds once, when its object is first activated, so that only the level being
// played costs anything. The centre line it laid is kept as a path (with the speed each stretch
// wants) for the autopilot.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <game/CourseDescription.h>
#include <game/CourseGeometry.h>

namespace sl {
class Material;
class Mesh;
class Object;
}  // namespace sl

namespace game {

struct CoursePathPoint {
    glm::vec3 position{0.0f};  // world, on the track surface
    float speed = 0.0f;        // m/s wanted when passing here
    bool airborne = false;     // over a gap: no ground under the centre line
};

class CourseBuilder : public sl::Component {
  public:
    std::shared_ptr<CourseDescription> course;
    // Parent of the checkpoints it makes; a child "CheckPoints" is made when not set.
    sl::Handle<sl::Object> checkPoints;
    sl::Color trackColor{0.36f, 0.38f, 0.42f, 1.0f};
    sl::Color rampColor{0.93f, 0.55f, 0.13f, 1.0f};
    sl::Color wallColor{0.85f, 0.18f, 0.16f, 1.0f};
    sl::Color checkPointColor{0.2f, 0.75f, 1.0f, 1.0f};
    sl::Color finishColor{0.2f, 0.9f, 0.35f, 1.0f};
    sl::Color slowMotionColor{0.7f, 0.3f, 0.95f, 1.0f};
    // Stretches under three quarters of the course's width: a beam should look like one.
    sl::Color beamColor{0.93f, 0.93f, 0.88f, 1.0f};
    // Surfaces from content (textured, mapped in metres); a surface left unset is drawn in its
    // colour above. Bends take bendMaterial (kerbs), landings landingMaterial; the banners go
    // on the bars of the checkpoint, finish and slow-motion gates.
    std::shared_ptr<sl::Material> trackMaterial, bendMaterial, rampMaterial, landingMaterial,
        wallMaterial, beamMaterial;
    std::shared_ptr<sl::Material> checkPointBanner, finishBanner, slowMotionBanner;
    float thickness = 1.0f;     // m, of the track boxes
    float wallHeight = 1.2f;    // m above the track
    float cruiseSpeed = 17.0f;  // m/s where nothing asks for more
    float runOff = 45.0f;       // m of track after the finish, ending in a wall

    // Builds now if it has not yet (tests, tools); OnCreate calls it.
    void Build();
    bool built() const { return built_; }

    const std::vector<CoursePathPoint>& path() const { return path_; }
    sl::Object* finish() const { return finish_.get(); }
    sl::Object* failZone() const { return failZone_.get(); }
    // The slow-motion zones and the zones after their landings that bring time back, in course
    // order.
    const std::vector<sl::Handle<sl::Object>>& timeZones() const { return timeZones_; }
    sl::Object* checkPointParent() const { return checkPoints.get(); }
    // Total length of the centre line, m.
    float length() const;
    // A turn of this many degrees is swept in this many steps; the path has a point at each.
    static int BendSteps(float degrees);
    // What the builder's check of its own geometry found (each also logged as an error naming the
    // piece's file:line:column); empty for a sound course.
    const std::vector<CourseFault>& faults() const { return faults_; }

    void OnCreate() override;

  private:
    struct Cursor {
        glm::vec3 position{0.0f};  // local to the builder's object, on the track surface
        float yaw = 0.0f;          // rad, 0 = +z, positive turns right (towards +x)
    };

    // What laying the pieces carries from one to the next.
    struct Laying {
        Cursor cursor;
        int checkPoints = 0;  // made so far
        bool slowed = false;  // a slow-motion zone waits for its landing to bring time back
    };

    // Build's steps, in order.
    void PrepareMaterials();
    void StartBuild();
    void LayStartPad(Laying& lay);
    void LayPiece(size_t index, Laying& lay);
    void AddFailZone();
    void CheckWhatWasBuilt();

    void PlaceCheckPoint(const Cursor& at, float width, int index);
    void PlaceFinish(const Cursor& at, float width);
    sl::Object* Box(sl::Object* parent, const char* name, const glm::vec3& center,
                    const glm::quat& rotation, const glm::vec3& size,
                    const std::shared_ptr<sl::Material>& material, bool collider);
    sl::Object* WallBox(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& size,
                        bool visible);
    void Slab(const Cursor& from, const glm::vec3& to, float width, bool walls,
              const std::shared_ptr<sl::Material>& mat, float roll = 0.0f);
    void Bend(Cursor& c, const CoursePiece& p, float width, bool walls, float speed);
    // Geometry made from here on belongs to this piece (for the check).
    void BeginPiece(size_t index, const char* kind, const sl::SourceLocation& location);
    void RecordWall(BuiltPiece& piece, const sl::Object& wall, float side);
    void TimeZone(const Cursor& at, float width, float timeScale, bool gate);
    void Gate(sl::Object* holder, float width, const std::shared_ptr<sl::Material>& mat,
              const std::shared_ptr<sl::Material>& banner = nullptr);
    void AddPoint(const glm::vec3& local, float speed, bool airborne);
    void Grow(const glm::vec3& local);
    float JumpSpeed(size_t rampIndex) const;
    // The speed a piece's end should be passed at: a jump's when a ramp follows, else cruising.
    float SpeedBefore(size_t pieceIndex) const;

    sl::Object* track_ = nullptr;
    sl::Handle<sl::Object> finish_;
    sl::Handle<sl::Object> failZone_;
    std::vector<CoursePathPoint> path_;
    std::vector<sl::Handle<sl::Object>> timeZones_;
    std::vector<BuiltPiece> built_pieces_;  // while building
    std::vector<CourseFault> faults_;
    std::shared_ptr<sl::Material> trackMat_, rampMat_, wallMat_, checkMat_, finishMat_, slowMat_,
        beamMat_;
    // The content's surfaces where given; ribbons (bends and their walls) get copies that read
    // the metre UVs of their meshes.
    void UseSurfaceMaterials();
    std::shared_ptr<sl::Material> landingMat_, bendRibbonMat_, wallRibbonMat_;
    std::shared_ptr<sl::Mesh> boxMesh_;
    glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    bool built_ = false;
};

}  // namespace game
