/*
 * Keeps a mesh's derived data in step with its arrays and picks points on its surface. Whoever
 * edits the arrays calls MarkChanged afterwards, which evens out the normals and uvs, refits the
 * bounds and raises version_. surfaceArea and SampleSurface compare version_ with surfaceVersion_
 * and rebuild the table of running areas only when the two differ, so an edit without MarkChanged
 * leaves an already built table as it was. The asset loader at the end serves builtin names only.
 */
#include <engine/render/Mesh.h>

#include <algorithm>

#include <engine/core/Assets.h>

namespace sl {

void Mesh::MarkChanged() {
    // Only a differing count triggers this. After moving positions without adding or removing any,
    // call RecalculateNormals first if the normals should follow.
    if (normals.size() != positions.size())
        RecalculateNormals();
    if (!uvs.empty() && uvs.size() != positions.size())
        uvs.resize(positions.size(), glm::vec2(0.0f));
    if (positions.empty()) {
        bounds_ = {};
    } else {
        bounds_.min = bounds_.max = positions[0];
        for (const auto& p : positions) {
            bounds_.min = glm::min(bounds_.min, p);
            bounds_.max = glm::max(bounds_.max, p);
        }
    }
    ++version_;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        // Left unnormalised on purpose: its length is twice the triangle's area, so large
        // triangles weigh more in a shared vertex's normal.
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    }
}

void Mesh::BuildSurfaceTable() const {
    cumulativeArea_.clear();
    float total = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        float area = 0.0f;
        // A triangle with an index out of range still gets an entry, of zero area, so that entry k
        // always belongs to indices[k * 3].
        if (a < positions.size() && b < positions.size() && c < positions.size()) {
            area = 0.5f * glm::length(
                              glm::cross(positions[b] - positions[a], positions[c] - positions[a]));
        }
        total += area;
        cumulativeArea_.push_back(total);
    }
    surfaceVersion_ = version_;
}

float Mesh::surfaceArea() const {
    if (surfaceVersion_ != version_)
        BuildSurfaceTable();
    return cumulativeArea_.empty() ? 0.0f : cumulativeArea_.back();
}

bool Mesh::SampleSurface(float u0, float u1, float u2, glm::vec3& position,
                         glm::vec3& normal) const {
    if (surfaceVersion_ != version_)
        BuildSurfaceTable();
    if (cumulativeArea_.empty() || cumulativeArea_.back() <= 0.0f)
        return false;
    float target = std::clamp(u0, 0.0f, 1.0f) * cumulativeArea_.back();
    // With areas 1 and 3 the table is 1, 4; u0 = 0.5 gives target 2 and so triangle 1, which is
    // hit three times as often as triangle 0.
    size_t tri = std::lower_bound(cumulativeArea_.begin(), cumulativeArea_.end(), target) -
                 cumulativeArea_.begin();
    tri = std::min(tri, cumulativeArea_.size() - 1);
    // Skip zero-area triangles that lower_bound may land on.
    while (tri + 1 < cumulativeArea_.size() &&
           cumulativeArea_[tri] == (tri ? cumulativeArea_[tri - 1] : 0.0f))
        ++tri;
    uint32_t a = indices[tri * 3], b = indices[tri * 3 + 1], c = indices[tri * 3 + 2];
    // Uniform point in a triangle.
    float s = std::sqrt(std::clamp(u1, 0.0f, 1.0f));
    // The weights add up to 1: u1 = 0.25 and u2 = 0.5 give s = 0.5 and weights 0.5, 0.25, 0.25.
    // Without the square root the points would crowd towards corner a.
    float wa = 1.0f - s, wb = s * (1.0f - u2), wc = s * u2;
    position = positions[a] * wa + positions[b] * wb + positions[c] * wc;
    glm::vec3 n = normals.size() == positions.size()
                      ? normals[a] * wa + normals[b] * wb + normals[c] * wc
                      : glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    float len = glm::length(n);
    normal = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    return true;
}

namespace {
Result<std::shared_ptr<Asset>> LoadMesh(const std::filesystem::path& file, std::string_view name) {
    if (file.empty()) {
        auto mesh = Mesh::Builtin(name);
        if (!mesh) {
            return Error{"RENDER: unknown builtin mesh '" + std::string(name) +
                         "' (known: box, wedge, cylinder, plane, sphere, quad)"};
        }
        return std::shared_ptr<Asset>(mesh);
    }
    return Error{"RENDER: cannot load mesh file '" + file.string() +
                 "': only the builtin meshes (builtin:box, builtin:wedge, ...) are supported"};
}
}  // namespace

SL_REGISTER_ASSET_LOADER(Mesh, "mesh", LoadMesh);

}  // namespace sl
