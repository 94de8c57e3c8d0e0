/*
 * Builds the scenery as three child objects: a scaled ground plane and two rings of hills.
 * OnCreate makes them through Drawn, and HillRing shapes each ring from layers of RingNoise. The
 * heights depend only on the arguments and the seed, so the same settings give the same hills.
 */
#include <game/Landscape.h>

#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>

SL_REGISTER_COMPONENT(game::Landscape, "Landscape") {
    SL_FIELD(groundMaterial);
    SL_FIELD(hillMaterial);
    SL_FIELD(farHillMaterial);
    SL_FIELD(groundHeight);
    SL_FIELD(groundSize);
    SL_FIELD(hillRadius);
    SL_FIELD(hillHeight);
    SL_FIELD(seed);
}

namespace game {

namespace {

// 0..1, smooth, repeating every `period` (so the ring closes on itself).
float RingNoise(float x, int period, uint32_t seed) {
    // Gives each whole-number point a fixed value from 0 to 1. The double modulo also brings
    // negative points into 0..period-1, so with a period of 14, points 0 and 14 match.
    auto hash = [&](int i) {
        uint32_t h =
            static_cast<uint32_t>((i % period + period) % period) * 374761393u + seed * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    int i = static_cast<int>(std::floor(x));
    float f = x - static_cast<float>(i);
    // Flattens the slope at whole numbers, so neighbouring stretches join without a crease.
    f = f * f * (3.0f - 2.0f * f);
    return hash(i) + (hash(i + 1) - hash(i)) * f;
}

sl::Object* Drawn(sl::Engine& engine, sl::Object* parent, const char* name,
                  std::shared_ptr<sl::Mesh> mesh, const std::shared_ptr<sl::Material>& material) {
    sl::Object* o = engine.CreateObject(name, parent);
    auto* r = o->AddComponent<sl::MeshRenderer>();
    r->mesh = std::move(mesh);
    if (material)
        r->SetSharedMaterial(material);
    r->castShadows = false;
    return o;
}

}  // namespace

// Lays out columns of four points around the circle and joins neighbours with triangles. With 14
// segments, n is 112: 113 columns, 452 points and 672 triangles. The extra column repeats the
// first position to close the ring.
std::shared_ptr<sl::Mesh> Landscape::HillRing(float radius, float base, float height, int segments,
                                              uint32_t seed) {
    auto mesh = std::make_shared<sl::Mesh>();
    const int n = segments * 8;  // points along the ridge
    // Rows up the hillside: share of the height, and how far in from the foot (share of the depth).
    const float rows[][2] = {{0.0f, 0.0f}, {0.55f, 0.25f}, {0.88f, 0.55f}, {1.0f, 1.0f}};
    const float depth = height * 1.6f;
    for (int k = 0; k <= n; ++k) {
        float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
        float x = static_cast<float>(k) / 8.0f;
        // Each layer's period grows with its frequency, so all three close at the seam. The
        // weights add up to 1, which keeps h between 0.45 and 1.55 times height: 42.75 to 147.25
        // for a height of 95.
        float ridge = 0.55f * RingNoise(x, segments, seed) +
                      0.3f * RingNoise(x * 2.0f, segments * 2, seed + 1) +
                      0.15f * RingNoise(x * 5.0f, segments * 5, seed + 2);
        float h = height * (0.45f + 1.1f * ridge);
        glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        for (const auto& row : rows) {
            float r = radius - depth * row[1];
            mesh->positions.push_back(out * r + glm::vec3(0.0f, base + h * row[0], 0.0f));
        }
    }
    const uint32_t per = 4;
    for (int k = 0; k < n; ++k) {
        for (uint32_t j = 0; j + 1 < per; ++j) {
            uint32_t a0 = static_cast<uint32_t>(k) * per + j, a1 = a0 + 1, b0 = a0 + per,
                     b1 = b0 + 1;
            // Seen from inside the ring (the world's left-handed frame winds front faces this way).
            mesh->indices.insert(mesh->indices.end(), {a0, a1, b1, a0, b1, b0});
        }
    }
    // Needs the finished positions and indices, so it comes after both loops.
    mesh->RecalculateNormals();
    mesh->MarkChanged();
    return mesh;
}

void Landscape::OnCreate() {
    if (built_)
        return;
    built_ = true;
    sl::Object* ground =
        Drawn(engine(), &object(), "Ground", sl::Mesh::Builtin("plane"), groundMaterial);
    // The builtin plane is 10 m square.
    ground->transform().SetPosition({0.0f, groundHeight, 0.0f});
    // A groundSize of 6000 gives a scale of 600.
    ground->transform().SetLocalScale({groundSize / 10.0f, 1.0f, groundSize / 10.0f});
    Drawn(engine(), &object(), "Hills", HillRing(hillRadius, groundHeight, hillHeight, 14, seed),
          hillMaterial);
    // Fewer segments on a larger circle make broader hills. HillRing uses its seed and the next
    // two, so an offset of 7 shares no noise layer with the near ring.
    Drawn(engine(), &object(), "FarHills",
          HillRing(hillRadius * 1.45f, groundHeight, hillHeight * 2.1f, 9, seed + 7),
          farHillMaterial ? farHillMaterial : hillMaterial);
}

}  // namespace game
