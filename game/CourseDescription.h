#pragma once
// A course as a level file describes it (content/levels/levelNN.toml): a track width and a list
// of pieces laid end to end from the level's origin along +z. CourseBuilder turns it into
// geometry, colliders, checkpoints, the fail zone and the finish. Loaded as the asset kind
// "course"; every error names the file, line and column.
//
//   title = "First jump"
//   width = 10            # m, track width (a piece may set its own)
//   walls = true          # low side walls along the track (a piece may set its own)
//   timeLimit = 60        # s of game time a good run needs at most
//   par = 40              # s of game time for the gold medal (silver and bronze follow from it)
//   pieces = [
//     { straight = 40 },              # m
//     "checkpoint",
//     { ramp = 12, rise = 2.5 },      # m along the ground, m up
//     { gap = 10, drop = 1 },         # m of nothing, m lower on the far side
//     { landing = 14, drop = 2.5 },   # a slope down, m along, m down
//     { turn = 90, radius = 30 },     # degrees, positive to the right; m, centre line
//     { turn = 90, radius = 30, bank = 12 },  # banked: degrees of lean into the turn
//     { slowmo = 0.5 },               # a zone that slows time until the next landing
//     "finish",
//   ]
//
// Limits (each refused with its file:line:column, so --check-content reports it): at most
// kMaxCoursePieces pieces; lengths up to 1000 m, rise up to 50 m, drop -50..50 m, radius up to
// 500 m, width up to 100 m, bank up to 30 degrees, turns -180..180 degrees; and every piece ends
// within kMaxCourseReach m of the start on each axis, where a float still places the car to a few
// millimetres.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <engine/core/Asset.h>
#include <engine/core/Result.h>
#include <engine/core/Value.h>

namespace game {

inline constexpr size_t kMaxCoursePieces = 20000;
inline constexpr float kMaxCourseReach = 25000.0f;  // m

enum class CoursePieceKind { Straight, Ramp, Gap, Landing, Turn, CheckPoint, Finish, SlowMotion };

struct CoursePiece {
    CoursePieceKind kind = CoursePieceKind::Straight;
    float length = 0.0f;     // m along the ground (straight, ramp, gap, landing)
    float rise = 0.0f;       // m up (ramp)
    float drop = 0.0f;       // m down (gap, landing)
    float angle = 0.0f;      // degrees, positive turns right (turn)
    float radius = 0.0f;     // m, of the centre line (turn)
    float bank = 0.0f;       // degrees the track leans into the turn (turn)
    float timeScale = 1.0f;  // speed of time inside the zone (slow motion)
    float width = 0.0f;      // m; 0 = the course's width
    int walls = -1;          // -1 = the course's choice, 0 = none, 1 = walls
    sl::SourceLocation location;
};

class CourseDescription : public sl::Asset {
  public:
    std::string title;
    float width = 10.0f;
    bool walls = true;
    float timeLimit = 0.0f;  // s of game time; 0 = none
    float par = 0.0f;        // s of game time for gold; 0 = no medals
    std::vector<CoursePiece> pieces;

    static sl::Result<std::shared_ptr<CourseDescription>> Parse(std::string_view text,
                                                                std::string fileName);
    static sl::Result<std::shared_ptr<CourseDescription>> LoadFile(const std::string& file);

    int checkPointCount() const;
    bool hasFinish() const;
};

const char* CoursePieceKindName(CoursePieceKind kind);

}  // namespace game
