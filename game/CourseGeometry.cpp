#include <game/CourseGeometry.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include <engine/render/Mesh.h>

namespace game {

namespace {

glm::vec3 Forward(float yaw) {
    return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

// 0 at 0, 1 at 1, flat at both ends.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// A band of quads between two rails of points, its faces turned towards `outward` (one hint per
// rail point). Each band has its own vertices so that its normals stay its own (sharp edges
// between the top and the sides of a ribbon).
void AddBand(sl::Mesh& mesh, const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b,
             const std::vector<glm::vec3>& outward) {
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    for (size_t k = 0; k < a.size(); ++k) {
        mesh.positions.push_back(a[k]);
        mesh.positions.push_back(b[k]);
    }
    for (size_t k = 0; k + 1 < a.size(); ++k) {
        uint32_t a0 = base + uint32_t(2 * k), b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
        glm::vec3 n = glm::cross(b[k] - a[k], b[k + 1] - a[k]);
        // Front faces wind counter-clockwise seen from outside.
        if (glm::dot(n, outward[k] + outward[k + 1]) >= 0.0f) {
            mesh.indices.insert(mesh.indices.end(), {a0, b0, b1, a0, b1, a1});
        } else {
            mesh.indices.insert(mesh.indices.end(), {a0, b1, b0, a0, a1, b1});
        }
    }
}

template <class F>
std::vector<glm::vec3> Rail(const std::vector<TrackSection>& sections, F&& point) {
    std::vector<glm::vec3> rail;
    rail.reserve(sections.size());
    for (const TrackSection& s : sections) rail.push_back(point(s));
    return rail;
}

// Texture coordinates in metres for the band AddBand just made from rails `a` and `b`: each rail
// point gets (its rail's `across`, the distance along `line` to it), or for a band that stands
// up, (the distance along, `across`) -- `across` then being metres down from the band's middle.
// The renderer's metre mapping turns them into repeats of a tile.
void AddBandUvs(sl::Mesh& mesh, const std::vector<glm::vec3>& line, float acrossA, float acrossB,
                bool standing) {
    std::vector<float> along(line.size(), 0.0f);
    for (size_t k = 1; k < line.size(); ++k)
        along[k] = along[k - 1] + glm::distance(line[k], line[k - 1]);
    for (size_t k = 0; k < line.size(); ++k) {
        if (standing) {
            mesh.uvs.push_back({along[k], acrossA});
            mesh.uvs.push_back({along[k], acrossB});
        } else {
            mesh.uvs.push_back({acrossA, along[k]});
            mesh.uvs.push_back({acrossB, along[k]});
        }
    }
}

std::shared_ptr<sl::Mesh> Finish(std::shared_ptr<sl::Mesh> mesh) {
    mesh->RecalculateNormals();
    mesh->MarkChanged();
    return mesh;
}

// Distance from `p` to the polyline, and the share of the way along the segment it is nearest to
// (0..1; a point beyond an end of the line lies nearest that end).
float DistanceToLine(const glm::vec3& p, const std::vector<glm::vec3>& line) {
    float best = 1e30f;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        glm::vec3 d = line[k + 1] - line[k];
        float len2 = glm::dot(d, d);
        float t = len2 > 1e-12f ? std::clamp(glm::dot(p - line[k], d) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::distance(p, line[k] + d * t));
    }
    if (line.size() == 1)
        best = glm::distance(p, line[0]);
    return best;
}

std::string Where(const BuiltPiece& p) {
    std::string at = p.location.ToString();
    return (at.empty() ? "piece " + std::to_string(p.piece + 1) : at) + " (" + p.kind + ")";
}

std::string Metres(float m) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", static_cast<double>(m));
    return text;
}

}  // namespace

std::vector<TrackSection> BendSections(const glm::vec3& start, float startYaw, float turn,
                                       float radius, float width, float bank, int steps) {
    steps = std::max(steps, 1);
    const float step = turn / static_cast<float>(steps);
    const float chord = 2.0f * radius * std::sin(std::abs(step) * 0.5f);
    // The lean comes in over the first quarter of the bend (at most 15 m of it) and goes out over
    // the last.
    const float arc = std::abs(turn) * radius;
    const float easeShare = arc > 1e-3f ? std::min(0.25f, 15.0f / arc) : 0.25f;
    // Leaning into the turn lifts the outside edge: a right turn rolls the right side down.
    const float lean = turn > 0.0f ? -bank : bank;

    std::vector<TrackSection> sections;
    sections.reserve(static_cast<size_t>(steps) + 1);
    glm::vec3 at = start;
    float yaw = startYaw;
    for (int k = 0; k <= steps; ++k) {
        float u = static_cast<float>(k) / static_cast<float>(steps);
        float roll = lean * std::min(Smooth(u / easeShare), Smooth((1.0f - u) / easeShare));
        glm::quat frame =
            glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(roll, glm::vec3(0, 0, 1));
        TrackSection s;
        s.centre = at;
        s.forward = frame * glm::vec3(0, 0, 1);
        s.right = frame * glm::vec3(1, 0, 0);
        s.up = frame * glm::vec3(0, 1, 0);
        s.width = width;
        sections.push_back(s);
        // Chords of the centre line's circle: every section's centre lies on the arc.
        at += Forward(yaw + step * 0.5f) * chord;
        yaw += step;
    }
    return sections;
}

std::shared_ptr<sl::Mesh> TrackRibbonMesh(const std::vector<TrackSection>& sections,
                                          float thickness) {
    auto mesh = std::make_shared<sl::Mesh>();
    auto topL = Rail(sections, [](const TrackSection& s) { return s.Edge(-1.0f); });
    auto topR = Rail(sections, [](const TrackSection& s) { return s.Edge(1.0f); });
    auto lowL =
        Rail(sections, [&](const TrackSection& s) { return s.Edge(-1.0f) - s.up * thickness; });
    auto lowR =
        Rail(sections, [&](const TrackSection& s) { return s.Edge(1.0f) - s.up * thickness; });
    auto up = Rail(sections, [](const TrackSection& s) { return s.up; });
    auto down = Rail(sections, [](const TrackSection& s) { return -s.up; });
    auto right = Rail(sections, [](const TrackSection& s) { return s.right; });
    auto left = Rail(sections, [](const TrackSection& s) { return -s.right; });
    auto centre = Rail(sections, [](const TrackSection& s) { return s.centre; });
    AddBand(*mesh, topL, topR, up);
    AddBandUvs(*mesh, centre, 0.0f, 1.0f, false);
    AddBand(*mesh, lowL, lowR, down);
    AddBandUvs(*mesh, centre, 0.0f, 1.0f, false);
    AddBand(*mesh, topL, lowL, left);
    AddBandUvs(*mesh, topL, -thickness * 0.5f, thickness * 0.5f, true);
    AddBand(*mesh, topR, lowR, right);
    AddBandUvs(*mesh, topR, -thickness * 0.5f, thickness * 0.5f, true);
    return Finish(mesh);
}

std::shared_ptr<sl::Mesh> WallRibbonMesh(const std::vector<TrackSection>& sections, float side,
                                         float height, float depth, float thickness) {
    auto mesh = std::make_shared<sl::Mesh>();
    auto innerTop =
        Rail(sections, [&](const TrackSection& s) { return s.Edge(side) + s.up * height; });
    auto innerLow =
        Rail(sections, [&](const TrackSection& s) { return s.Edge(side) - s.up * depth; });
    auto outerTop = Rail(sections, [&](const TrackSection& s) {
        return s.Edge(side) + s.up * height + s.right * (side * thickness);
    });
    auto outerLow = Rail(sections, [&](const TrackSection& s) {
        return s.Edge(side) - s.up * depth + s.right * (side * thickness);
    });
    auto inward = Rail(sections, [&](const TrackSection& s) { return -s.right * side; });
    auto outward = Rail(sections, [&](const TrackSection& s) { return s.right * side; });
    auto up = Rail(sections, [](const TrackSection& s) { return s.up; });
    const float half = (height + depth) * 0.5f;
    AddBand(*mesh, innerLow, innerTop, inward);
    AddBandUvs(*mesh, innerLow, half, -half, true);
    AddBand(*mesh, innerTop, outerTop, up);
    AddBandUvs(*mesh, innerTop, 0.0f, 1.0f, false);
    AddBand(*mesh, outerTop, outerLow, outward);
    AddBandUvs(*mesh, outerTop, -half, half, true);
    return Finish(mesh);
}

std::vector<CourseFault> CheckCourseGeometry(const std::vector<BuiltPiece>& pieces,
                                             float tolerance) {
    std::vector<CourseFault> faults;
    // Joins: each surfaced piece that follows another without a gap starts where it ended.
    const BuiltPiece* previous = nullptr;
    for (const BuiltPiece& p : pieces) {
        if (!p.surfaced) {
            previous = nullptr;
            continue;
        }
        if (previous && p.joinsPrevious) {
            // Across the narrower of the two, so that a beam after a wide stretch is no fault.
            float half = std::min(previous->width, p.width) * 0.5f;
            float worst = 0.0f;
            for (float side : {-1.0f, 0.0f, 1.0f}) {
                glm::vec3 a = previous->end.centre + previous->end.right * (side * half);
                glm::vec3 b = p.start.centre + p.start.right * (side * half);
                worst = std::max(worst, glm::distance(a, b));
            }
            if (worst > tolerance) {
                faults.push_back({p.piece, Where(p) + ": its track starts " + Metres(worst) +
                                               " away from the end of " + Where(*previous) +
                                               " (a step or a gap)"});
            }
            if (previous->width == p.width) {
                for (int s = 0; s < 2; ++s) {
                    if (!previous->wall[s] || !p.wall[s])
                        continue;
                    float off = glm::distance(previous->wallEnd[s], p.wallStart[s]);
                    if (off > tolerance) {
                        faults.push_back(
                            {p.piece, Where(p) + ": its " + (s == 0 ? "left" : "right") +
                                          " wall starts " + Metres(off) +
                                          " away from the end of the wall of " + Where(*previous)});
                    }
                }
            }
        }
        previous = &p;
    }
    // Walls: no corner of a wall inside the drivable width of its own piece or of the pieces next
    // to it (the only ones it can reach: this keeps the check linear in the course's length).
    for (size_t i = 0; i < pieces.size(); ++i) {
        const BuiltPiece& owner = pieces[i];
        bool reported = false;  // one fault per piece says enough
        for (const glm::vec3& corner : owner.wallCorners) {
            if (reported)
                break;
            size_t from = i >= 2 ? i - 2 : 0, to = std::min(pieces.size(), i + 3);
            for (size_t j = from; j < to; ++j) {
                const BuiltPiece& p = pieces[j];
                if (!p.surfaced || p.centreLine.empty())
                    continue;
                float inside = p.width * 0.5f - DistanceToLine(corner, p.centreLine);
                if (inside > tolerance) {
                    faults.push_back({owner.piece, Where(owner) + ": a wall reaches " +
                                                       Metres(inside) + " into the track of " +
                                                       Where(p)});
                    reported = true;
                    break;
                }
            }
        }
    }
    return faults;
}

}  // namespace game
