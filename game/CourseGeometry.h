#pragma once
// The course builder's geometry helpers: swept meshes for bends (one continuous ribbon of track
// and one of wall per side, so that a bend has no joints for a car to catch on or for the eye to
// see), and the builder's check of its own output (no wall inside the drivable width, no step or
// gap between consecutive pieces). Everything here works in the course's local space and knows
// nothing of the scene, so it can be tested on its own.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Value.h>

namespace sl {
class Mesh;
}

namespace game {

// A cut across the track's top surface: the centre point, the track's frame there and its width.
// The left edge is centre - right * width / 2, the right edge centre + right * width / 2.
struct TrackSection {
    glm::vec3 centre{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float width = 0.0f;

    glm::vec3 Edge(float side) const { return centre + right * (side * width * 0.5f); }
};

// The sections of a bend every `step` radians of its turn: a circular arc of the centre line
// from `start` (position and yaw, rad, positive right), leaning into the turn by `bank` radians
// at most. The lean grows smoothly from nothing at the entry and goes back to nothing at the
// exit, so the bend meets the flat pieces on either side edge to edge.
std::vector<TrackSection> BendSections(const glm::vec3& start, float startYaw, float turn,
                                       float radius, float width, float bank, int steps);

// The track as a solid ribbon through `sections`: top, underside and both sides, `thickness` m
// deep.
std::shared_ptr<sl::Mesh> TrackRibbonMesh(const std::vector<TrackSection>& sections,
                                          float thickness);

// A wall along one edge (`side` -1 left, +1 right) of the sections: its inner face stands on the
// track's edge, `height` m above the surface down to `depth` m below it, `thickness` m thick.
std::shared_ptr<sl::Mesh> WallRibbonMesh(const std::vector<TrackSection>& sections, float side,
                                         float height, float depth, float thickness);

// What the builder made for one piece of the course, as the check below sees it. Each entry is
// measured from the geometry actually built, not from the plan it was built to.
struct BuiltPiece {
    size_t piece = 0;                   // index in the course's piece list
    std::string kind;                   // "straight", "turn", ... for messages
    sl::SourceLocation location;        // where the piece is written
    bool surfaced = false;              // it has track under it (a gap has not)
    bool joinsPrevious = false;         // its start should meet the previous surfaced piece's end
    TrackSection start, end;            // the surface's first and last cut
    std::vector<glm::vec3> centreLine;  // along the surface, start to end
    float width = 0.0f;                 // drivable width, m
    // Per side (0 left, 1 right): the wall's inner face where the piece starts and ends (on the
    // surface's edge), when the piece has a wall on that side.
    bool wall[2] = {false, false};
    glm::vec3 wallStart[2]{}, wallEnd[2]{};
    // Corners of every wall block's track-facing face.
    std::vector<glm::vec3> wallCorners;
};

struct CourseFault {
    size_t piece = 0;
    std::string message;  // "file:line:column: what is wrong"
};

// Checks a built course: no wall corner inside any piece's drivable width (less `tolerance`),
// and where a piece follows another without a gap, the two surfaces and their walls meet within
// `tolerance` m (no step, no gap, no overlap that leaves an edge).
std::vector<CourseFault> CheckCourseGeometry(const std::vector<BuiltPiece>& pieces,
                                             float tolerance);

}  // namespace game
