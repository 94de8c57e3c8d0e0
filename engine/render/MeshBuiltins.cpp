// The procedural meshes. Every triangle is wound so that cross(b - a, c - a) points out of the
// solid; MeshBuilder::Triangle fixes the order from the intended normal.
#include <cmath>
#include <numbers>

#include <engine/render/Mesh.h>

namespace sl {

namespace {

// Each shape function makes one builder, adds vertices, joins them by the indices Vertex returned
// and ends with Done.
struct MeshBuilder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    // One push to each of the three arrays keeps their sizes equal, so MarkChanged later leaves
    // these normals and uvs alone. The normal must not be zero, as it is normalised here.
    uint32_t Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh->positions.push_back(p);
        mesh->normals.push_back(glm::normalize(n));
        mesh->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh->positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
        auto& p = mesh->positions;
        // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) the cross product is (0, -1, 0); with
        // outward (0, 1, 0) the dot is -1, so b and c trade places. Only the sign counts, so
        // outward need not have unit length.
        if (glm::dot(glm::cross(p[b] - p[a], p[c] - p[a]), outward) < 0.0f)
            std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // A flat quad p0 p1 p2 p3 (in order around its edge) with one normal.
    void Quad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 n) {
        uint32_t a = Vertex(p0, n, {0, 1}), b = Vertex(p1, n, {1, 1}), c = Vertex(p2, n, {1, 0}),
                 d = Vertex(p3, n, {0, 0});
        Triangle(a, b, c, n);
        Triangle(a, c, d, n);
    }
    std::shared_ptr<Mesh> Done(const char* name) {
        // Has to follow the last vertex and triangle, because the bounds are taken from the
        // positions present at this moment.
        mesh->MarkChanged();
        mesh->SetAssetPath(std::string("builtin:") + name);
        return mesh;
    }
};

std::shared_ptr<Mesh> Box() {
    MeshBuilder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        // Visits -1 and +1 for each axis, which makes six faces. Each has its own four vertices,
        // 24 in all, so that the edges stay hard.
        for (int sign = -1; sign <= 1; sign += 2) {
            glm::vec3 n(0.0f);
            n[axis] = static_cast<float>(sign);
            glm::vec3 u(0.0f), v(0.0f);
            // The two axes that span the face, in cyclic order: axis 2 gives u along x and v along
            // y. Their cross product is the positive axis, so on the negative faces Triangle does
            // the swapping.
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            glm::vec3 c = n * h;
            b.Quad(c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    }
    return b.Done("box");
}

// A ramp on a 1 x 1 base: height 0 at z = -0.5 rising to 1 at z = +0.5 (y from -0.5 to 0.5).
std::shared_ptr<Mesh> Wedge() {
    MeshBuilder b;
    const float h = 0.5f;
    glm::vec3 bl(-h, -h, -h), br(h, -h, -h), fl(-h, -h, h), fr(h, -h, h), tl(-h, h, h), tr(h, h, h);
    b.Quad(bl, br, fr, fl, {0, -1, 0});                           // bottom
    b.Quad(fl, fr, tr, tl, {0, 0, 1});                            // high end
    b.Quad(bl, br, tr, tl, glm::normalize(glm::vec3(0, 1, -1)));  // slope
    for (float x : {-h, h}) {
        glm::vec3 n(x > 0 ? 1.0f : -1.0f, 0, 0);
        // The side faces are triangles with vertices of their own, as their normals point along x
        // and differ from those of the faces they meet.
        uint32_t a = b.Vertex({x, -h, -h}, n, {0, 1}), c = b.Vertex({x, -h, h}, n, {1, 1}),
                 d = b.Vertex({x, h, h}, n, {1, 0});
        b.Triangle(a, c, d, n);
    }
    return b.Done("wedge");
}

// Radius 0.5, height 1, along y.
std::shared_ptr<Mesh> Cylinder() {
    MeshBuilder b;
    const int segments = 24;
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < segments; ++i) {
        // Each segment makes its own vertices, four for the side and three for each cap: 240
        // vertices and 96 triangles in total. The last segment ends at u = 1 where the first began
        // at 0, so the texture does not run backwards at the seam.
        float a0 = 2.0f * std::numbers::pi_v<float> * i / segments;
        float a1 = 2.0f * std::numbers::pi_v<float> * (i + 1) / segments;
        glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        uint32_t p0 = b.Vertex(d0 * r + glm::vec3(0, -h, 0), d0, {u0, 1}),
                 p1 = b.Vertex(d1 * r + glm::vec3(0, -h, 0), d1, {u1, 1});
        uint32_t p2 = b.Vertex(d1 * r + glm::vec3(0, h, 0), d1, {u1, 0}),
                 p3 = b.Vertex(d0 * r + glm::vec3(0, h, 0), d0, {u0, 0});
        // Serves only to settle the winding. The vertices keep d0 and d1 as normals, which makes
        // the side shade as round.
        glm::vec3 out = (d0 + d1) * 0.5f;
        b.Triangle(p0, p1, p2, out);
        b.Triangle(p0, p2, p3, out);
        for (float y : {-h, h}) {
            glm::vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
            // The caps cannot reuse the side's rim vertices, because their normals point along y.
            // The uvs map the circle into the unit square: d0.x = -1 gives 0 and d0.x = 1 gives 1.
            uint32_t c = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
            uint32_t e0 =
                b.Vertex(d0 * r + glm::vec3(0, y, 0), n, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f});
            uint32_t e1 =
                b.Vertex(d1 * r + glm::vec3(0, y, 0), n, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f});
            b.Triangle(c, e0, e1, n);
        }
    }
    return b.Done("cylinder");
}

// 10 x 10 on y = 0, facing +y, in 10 x 10 cells.
std::shared_ptr<Mesh> Plane() {
    MeshBuilder b;
    const int cells = 10;
    const float size = 10.0f;
    glm::vec3 n(0, 1, 0);
    // Ten cells need eleven vertices each way, hence <= here and cells + 1 as the row length
    // below.
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
            b.Vertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, n, {u, 1.0f - v});
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            // For x = 2, z = 1: i0 = 13, i1 = 14, and one row further i2 = 24, i3 = 25.
            uint32_t i0 = z * (cells + 1) + x, i1 = i0 + 1, i2 = i0 + cells + 1, i3 = i2 + 1;
            b.Triangle(i0, i1, i3, n);
            b.Triangle(i0, i3, i2, n);
        }
    }
    return b.Done("plane");
}

// Radius 0.5.
std::shared_ptr<Mesh> Sphere() {
    MeshBuilder b;
    const int rings = 16, segments = 24;
    const float r = 0.5f, pi = std::numbers::pi_v<float>;
    for (int y = 0; y <= rings; ++y) {
        float phi = pi * y / rings;
        // The first column is repeated at u = 1 to close the texture seam, so a ring has 25
        // vertices and the sphere 17 * 25 = 425.
        for (int x = 0; x <= segments; ++x) {
            float theta = 2.0f * pi * x / segments;
            glm::vec3 d(std::sin(phi) * std::cos(theta), std::cos(phi),
                        std::sin(phi) * std::sin(theta));
            b.Vertex(d * r, d, {static_cast<float>(x) / segments, static_cast<float>(y) / rings});
        }
    }
    for (int y = 0; y < rings; ++y) {
        for (int x = 0; x < segments; ++x) {
            uint32_t i0 = y * (segments + 1) + x, i1 = i0 + 1, i2 = i0 + segments + 1, i3 = i2 + 1;
            // The sphere is centred at the origin, so the sum of two opposite corners points
            // outwards.
            glm::vec3 out = b.mesh->positions[i0] + b.mesh->positions[i3];
            if (y != 0)
                b.Triangle(i0, i1, i3, out);
            // At a pole all vertices of the ring coincide. The top row therefore leaves out the
            // triangle with i0 and i1, the bottom row the one with i2 and i3; both would have next
            // to no area.
            if (y != rings - 1)
                b.Triangle(i0, i3, i2, out);
        }
    }
    return b.Done("sphere");
}

// 1 x 1 in the xy plane, facing -z.
std::shared_ptr<Mesh> Quad() {
    MeshBuilder b;
    const float h = 0.5f;
    glm::vec3 n(0, 0, -1);
    uint32_t bl = b.Vertex({-h, -h, 0}, n, {0, 1}), br = b.Vertex({h, -h, 0}, n, {1, 1});
    uint32_t tr = b.Vertex({h, h, 0}, n, {1, 0}), tl = b.Vertex({-h, h, 0}, n, {0, 0});
    b.Triangle(bl, br, tr, n);
    b.Triangle(bl, tr, tl, n);
    return b.Done("quad");
}

}  // namespace

// Builds a new mesh on every call, so callers may change what they get. The aliases "cube" and
// "ramp" yield meshes whose asset path says "builtin:box" and "builtin:wedge".
std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
    if (name == "box" || name == "cube")
        return Box();
    if (name == "wedge" || name == "ramp")
        return Wedge();
    if (name == "cylinder")
        return Cylinder();
    if (name == "plane")
        return Plane();
    if (name == "sphere")
        return Sphere();
    if (name == "quad")
        return Quad();
    // LoadMesh turns this null into its error message.
    return nullptr;
}

}  // namespace sl
