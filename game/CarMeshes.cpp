#include <game/CarMeshes.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include <engine/render/Mesh.h>

namespace game {

namespace {

constexpr float kPi = 3.14159265f;

// A station across the car: z, the bottom and top of the section there and its half width.
struct Station {
    float z, bottom, top, halfWidth;
};

// A section's outline, bottom left round to bottom right (seen from the front), bevelled at the
// four long edges; `tumble` pulls the top in (the sides lean inwards).
std::vector<glm::vec2> Outline(const Station& s, float tumble) {
    float h = std::max(s.top - s.bottom, 0.01f), w = s.halfWidth;
    float bevel = std::min({0.18f * h + 0.03f, 0.12f, h * 0.45f});
    return {
        {-w * 0.93f, s.bottom},
        {-w, s.bottom + bevel},
        {-w * (1.0f - 0.3f * tumble), s.top - bevel},
        {-w * (1.0f - tumble) + bevel * 0.8f, s.top},
        {w * (1.0f - tumble) - bevel * 0.8f, s.top},
        {w * (1.0f - 0.3f * tumble), s.top - bevel},
        {w, s.bottom + bevel},
        {w * 0.93f, s.bottom},
    };
}

// Sweeps the outline through the stations (back to front) and closes both ends. The long faces
// share their vertices (smooth over the bevels); the end caps have their own.
std::shared_ptr<sl::Mesh> Sweep(const std::vector<Station>& stations, float tumble) {
    auto mesh = std::make_shared<sl::Mesh>();
    const uint32_t ring = 8;
    for (const Station& s : stations) {
        for (const glm::vec2& p : Outline(s, tumble)) mesh->positions.push_back({p.x, p.y, s.z});
    }
    for (uint32_t k = 0; k + 1 < stations.size(); ++k) {
        for (uint32_t j = 0; j < ring; ++j) {
            uint32_t a0 = k * ring + j, a1 = k * ring + (j + 1) % ring, b0 = a0 + ring,
                     b1 = a1 + ring;
            // Counter-clockwise seen from outside in this left-handed frame.
            mesh->indices.insert(mesh->indices.end(), {a0, b0, b1, a0, b1, a1});
        }
    }
    for (int end = 0; end < 2; ++end) {
        const Station& s = end == 0 ? stations.front() : stations.back();
        auto base = static_cast<uint32_t>(mesh->positions.size());
        for (const glm::vec2& p : Outline(s, tumble)) mesh->positions.push_back({p.x, p.y, s.z});
        for (uint32_t j = 1; j + 1 < ring; ++j) {
            if (end == 0)
                mesh->indices.insert(mesh->indices.end(), {base, base + j, base + j + 1});
            else
                mesh->indices.insert(mesh->indices.end(), {base, base + j + 1, base + j});
        }
    }
    mesh->RecalculateNormals();
    // Texture coordinates across the width and up, for paint that may carry a texture.
    for (const glm::vec3& p : mesh->positions)
        mesh->uvs.push_back({p.x * 0.5f + 0.5f, p.z * 0.25f});
    mesh->MarkChanged();
    return mesh;
}

// 0 at 0, 1 at 1: a quarter circle, for rounded noses and tails.
float Round(float t) {
    return std::sqrt(std::max(0.0f, 1.0f - (1.0f - t) * (1.0f - t)));
}

}  // namespace

std::shared_ptr<sl::Mesh> CarBodyMesh(const CarShape& c) {
    const float half = c.length * 0.5f, w = c.width * 0.5f;
    const float bottom = c.clearance, top = c.clearance + c.height;
    std::vector<Station> st;
    // The tail: from the rear bumper up to the full height.
    for (int i = 0; i <= 3; ++i) {
        float t = static_cast<float>(i) / 3.0f;
        float r = Round(t);
        st.push_back({-half + c.tailLength * t, bottom + c.height * 0.12f * (1.0f - r),
                      bottom + c.height * (c.tailHeight + (1.0f - c.tailHeight) * r),
                      w * (0.94f + 0.06f * r)});
    }
    // The nose: from the full height down to the front bumper.
    for (int i = 0; i <= 4; ++i) {
        float t = static_cast<float>(i) / 4.0f;
        float r = Round(1.0f - t);
        st.push_back({half - c.noseLength * (1.0f - t), bottom + c.height * 0.15f * (1.0f - r),
                      bottom + c.height * (c.noseHeight + (1.0f - c.noseHeight) * r),
                      w * (0.92f + 0.08f * r)});
    }
    // A waist line that dips a little towards the front.
    for (Station& s : st) s.top = std::min(s.top, top + 0.02f * (s.z / half));
    return Sweep(st, 0.12f);
}

std::shared_ptr<sl::Mesh> CarCabinMesh(const CarShape& c) {
    const float base = c.clearance + c.height - 0.02f;
    const float back = c.cabinOffset - c.cabinLength * 0.5f,
                front = c.cabinOffset + c.cabinLength * 0.5f;
    const float w = c.width * 0.5f * c.cabinWidth;
    const float roofBack = back + c.cabinLength * c.rearWindow,
                roofFront = front - c.cabinLength * c.windscreen;
    std::vector<Station> st = {
        {back, base, base + 0.03f, w},
        {back + (roofBack - back) * 0.5f, base, base + c.cabinHeight * 0.75f, w * 0.98f},
        {roofBack, base, base + c.cabinHeight, w * 0.95f},
        {roofFront, base, base + c.cabinHeight, w * 0.95f},
        {roofFront + (front - roofFront) * 0.55f, base, base + c.cabinHeight * 0.55f, w},
        {front, base, base + 0.03f, w},
    };
    return Sweep(st, 0.3f);
}

std::shared_ptr<sl::Mesh> TyreMesh(float radius, float width) {
    auto mesh = std::make_shared<sl::Mesh>();
    // The tread and shoulders as a profile turned around the axle: (x, distance from the axle).
    const float hw = width * 0.5f, inner = radius * 0.68f;
    const glm::vec2 profile[] = {
        {-hw * 0.8f, inner},  {-hw, radius * 0.8f}, {-hw * 0.92f, radius * 0.95f},
        {-hw * 0.7f, radius}, {hw * 0.7f, radius},  {hw * 0.92f, radius * 0.95f},
        {hw, radius * 0.8f},  {hw * 0.8f, inner},
    };
    const int around = 24;
    const auto count = static_cast<uint32_t>(std::size(profile));
    for (int k = 0; k <= around; ++k) {
        float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(around);
        for (const glm::vec2& p : profile)
            mesh->positions.push_back({p.x, std::cos(a) * p.y, std::sin(a) * p.y});
    }
    for (uint32_t k = 0; k < static_cast<uint32_t>(around); ++k) {
        for (uint32_t j = 0; j + 1 < count; ++j) {
            uint32_t a0 = k * count + j, a1 = a0 + 1, b0 = a0 + count, b1 = b0 + 1;
            mesh->indices.insert(mesh->indices.end(), {a0, b1, a1, a0, b0, b1});
        }
    }
    mesh->RecalculateNormals();
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<sl::Mesh> RimMesh(float radius, float width, bool blurred) {
    auto mesh = std::make_shared<sl::Mesh>();
    const float r = radius * 0.68f, hub = radius * 0.16f;
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        auto base = static_cast<uint32_t>(mesh->positions.size());
        mesh->positions.insert(mesh->positions.end(), {a, b, c, d});
        mesh->indices.insert(mesh->indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    auto at = [](float x, float angle, float dist) {
        return glm::vec3(x, std::cos(angle) * dist, std::sin(angle) * dist);
    };
    for (float side : {-1.0f, 1.0f}) {
        float x = side * width * 0.42f;
        // The dish behind the spokes, set in a little.
        const int around = 20;
        for (int k = 0; k < around; ++k) {
            float a0 = 2.0f * kPi * k / around, a1 = 2.0f * kPi * (k + 1) / around;
            glm::vec3 p0 = at(x - side * 0.05f, a0, r), p1 = at(x - side * 0.05f, a1, r);
            glm::vec3 c = glm::vec3(x - side * 0.05f, 0, 0);
            auto base = static_cast<uint32_t>(mesh->positions.size());
            mesh->positions.insert(mesh->positions.end(), {c, p0, p1});
            if (side > 0)
                mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2});
            else
                mesh->indices.insert(mesh->indices.end(), {base, base + 2, base + 1});
        }
        // The spokes standing out of the dish; blurred, a ring of as many narrow faces that
        // closes into a disc.
        const int spokes = blurred ? around : kRimSpokes;
        for (int k = 0; k < spokes; ++k) {
            float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(spokes);
            float spread = blurred ? kPi / static_cast<float>(spokes) : 0.22f;
            const float inner = blurred ? 0.0f : hub;  // swept, the spokes cover the hub
            glm::vec3 h0 = at(x, a - spread, inner), h1 = at(x, a + spread, inner);
            const float taper = blurred ? 1.0f : 0.45f;
            glm::vec3 o0 = at(x, a - spread * taper, r * 0.97f),
                      o1 = at(x, a + spread * taper, r * 0.97f);
            if (side > 0)
                quad(h0, o0, o1, h1);
            else
                quad(h0, h1, o1, o0);
        }
    }
    mesh->RecalculateNormals();
    mesh->MarkChanged();
    return mesh;
}

}  // namespace game
