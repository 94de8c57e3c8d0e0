// The world around the courses: the ring of hills closes the horizon on every side, faces the
// courses inside it, and stays below the height of the track so the courses read as high up.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <game/Landscape.h>
#include <tests/support/Registration.h>

namespace game::test {

namespace {

TEST(Landscape, TheHillRingClosesAndFacesInwards) {
    const float radius = 850.0f, base = -160.0f, height = 95.0f;
    auto ring = Landscape::HillRing(radius, base, height, 14, 5);
    ASSERT_FALSE(ring->indices.empty());
    // Every face is turned towards the middle, where the courses are.
    int outward = 0;
    for (size_t i = 0; i + 2 < ring->indices.size(); i += 3) {
        glm::vec3 a = ring->positions[ring->indices[i]], b = ring->positions[ring->indices[i + 1]],
                  c = ring->positions[ring->indices[i + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        glm::vec3 centre = (a + b + c) / 3.0f;
        if (glm::dot(n, -glm::vec3(centre.x, 0.0f, centre.z)) <= 0.0f)
            ++outward;
    }
    EXPECT_EQ(outward, 0);
    // All the way round: the ridge's first and last points are one.
    const size_t rows = 4;
    glm::vec3 first = ring->positions[rows - 1], last = ring->positions[ring->positions.size() - 1];
    EXPECT_LT(glm::distance(first, last), 0.01f);
    // From the ground up, and never as high as the track at y = 0.
    float lowest = 1e9f, highest = -1e9f;
    for (const glm::vec3& p : ring->positions) {
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        EXPECT_LE(glm::length(glm::vec2(p.x, p.z)), radius + 0.01f);
    }
    EXPECT_FLOAT_EQ(lowest, base);
    EXPECT_GT(highest, base + height * 0.8f);
    EXPECT_LT(highest, 0.0f);
}

TEST(Landscape, BuildsGroundAndHillsThatCastNoShadows) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::Object* world = engine.CreateObject("Landscape");
    world->SetActive(false);
    auto* land = world->AddComponent<Landscape>();
    world->SetActive(true);
    ASSERT_TRUE(land->built());
    sl::Object* ground = world->FindChild("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_FLOAT_EQ(ground->transform().position().y, land->groundHeight);
    for (const char* name : {"Ground", "Hills", "FarHills"}) {
        sl::Object* o = world->FindChild(name);
        ASSERT_NE(o, nullptr) << name;
        auto* r = o->GetComponent<sl::MeshRenderer>();
        ASSERT_NE(r, nullptr) << name;
        EXPECT_FALSE(r->castShadows) << name << ": scenery far away is no use in the shadow map";
    }
}

}  // namespace

}  // namespace game::test
