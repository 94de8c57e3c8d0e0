// Skid marks on level 1: a handbrake turn lays rubber under both rear wheels, on the track, and it
// fades away; driving straight on grip lays none; a full pool takes back its oldest pieces without
// growing; the low render quality lays none.
#include <gtest/gtest.h>

#include <engine/physics/RaycastVehicle.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/RenderQuality.h>
#include <game/SkidMarks.h>
#include <kit/vehicle/CarController.h>

#include "GamePlayWorld.h"

namespace game::test {
namespace {

sl::vehicle::CarController& Controller(GamePlayWorld& w) {
    return *w.car().GetComponent<sl::vehicle::CarController>();
}

SkidMarks& Marks(GamePlayWorld& w) {
    auto* m = w.car().GetComponent<SkidMarks>();
    EXPECT_NE(m, nullptr) << "every car carries its skid marks";
    return *m;
}

bool Drawn(const SkidMarks& m) {
    auto* r = m.strip() ? m.strip()->GetComponent<sl::MeshRenderer>() : nullptr;
    return r && r->enabled() && m.strip()->activeInHierarchy();
}

// Up to speed on the first straight, then a handbrake turn.
void HandbrakeTurn(GamePlayWorld& w, double seconds = 0.8) {
    auto& c = Controller(w);
    c.input.throttle = 1.0f;
    w.Simulate(2.5);
    c.input.throttle = 0.0f;
    c.input.handbrake = true;
    c.input.steer = 0.6f;
    w.Simulate(seconds);
    c.input = {};
}

TEST(SkidMarks, AHandbrakeTurnLaysMarksUnderTheRearWheelsThatFadeAway) {
    GamePlayWorld w;
    SkidMarks& marks = Marks(w);
    auto& c = Controller(w);
    // Away from the start on grip: no rubber.
    c.input.throttle = 0.5f;
    w.Simulate(2.0);
    EXPECT_EQ(marks.segmentsLaid(), 0u) << "a gripping car leaves no marks";
    EXPECT_FALSE(Drawn(marks)) << "nothing drawn while there is no mark";

    c.input.throttle = 1.0f;
    w.Simulate(1.0);
    c.input.throttle = 0.0f;
    c.input.handbrake = true;
    c.input.steer = 0.6f;
    bool bothMarking = false;
    for (int i = 0; i < 48; ++i) {
        w.Frames(1);
        bothMarking = bothMarking || (marks.marking(0) && marks.marking(1));
    }
    EXPECT_TRUE(bothMarking) << "both rear tyres mark";
    ASSERT_GT(marks.liveSegments(), 6) << "laid " << marks.segmentsLaid();
    EXPECT_TRUE(Drawn(marks));
    // On the track, under the rear wheels: the newest piece ends at a rear tyre's contact.
    sl::RaycastVehicle* v = c.vehicle();
    ASSERT_NE(v, nullptr);
    const sl::Mesh& mesh = *marks.mesh();
    float nearest = 1e9f;
    for (int k = v->wheelCount() - 2; k < v->wheelCount(); ++k) {
        const glm::vec3 contact = v->wheel(k).contactPoint;
        for (size_t p = 0; p < mesh.positions.size(); ++p)
            nearest = std::min(nearest, glm::distance(mesh.positions[p], contact));
    }
    EXPECT_LT(nearest, 1.0f) << "the strip reaches the tyres";
    for (size_t p = 0; p + 3 < mesh.positions.size(); p += 4) {
        if (mesh.uvs[p].y >= 1.0f)
            continue;  // a piece out of use
        EXPECT_GT(mesh.normals[p].y, 0.9f) << "lies flat on the track";
        EXPECT_GT(mesh.uvs[p].y, -1e-6f);
    }
    c.input = {};
    c.input.brake = 1.0f;
    // They fade: after the mark's lifetime nothing is left to draw.
    // (Braking out of the slide may lay a few more, the tyres still sliding.)
    const int laid = marks.liveSegments();
    w.Simulate(marks.lifetime * 0.5);
    EXPECT_GE(marks.liveSegments(), laid) << "half way, still there";
    w.Simulate(marks.lifetime * 0.5 + 0.5);
    EXPECT_EQ(marks.liveSegments(), 0);
    EXPECT_FALSE(Drawn(marks));
}

TEST(SkidMarks, AFullPoolTakesBackItsOldestPiecesWithoutGrowing) {
    GamePlayWorld w;
    auto small = std::make_unique<SkidMarks>();
    small->maxSegments = 6;
    auto* pool = static_cast<SkidMarks*>(w.car().AddComponentInstance(std::move(small)));
    ASSERT_NE(pool->mesh(), nullptr);
    const sl::Mesh& mesh = *pool->mesh();
    const glm::vec3* positions = mesh.positions.data();
    const size_t vertices = mesh.positions.size(), indices = mesh.indices.size();
    EXPECT_EQ(vertices, 6u * 4);
    HandbrakeTurn(w);
    EXPECT_GT(pool->segmentsLaid(), 12u) << "laid more than twice the pool";
    EXPECT_EQ(pool->liveSegments(), 6) << "the pool is full, not more";
    EXPECT_EQ(mesh.positions.size(), vertices);
    EXPECT_EQ(mesh.indices.size(), indices);
    EXPECT_EQ(mesh.positions.data(), positions) << "no new storage";
    // The pieces in the pool are the newest: every one of them is young.
    for (size_t p = 0; p < mesh.uvs.size(); ++p) EXPECT_LT(mesh.uvs[p].y, 0.5f) << "vertex " << p;
}

TEST(SkidMarks, NoneAtTheLowQuality) {
    GamePlayWorld w;
    sl::SetRenderQuality(w.engine, sl::RenderQuality::Low);
    HandbrakeTurn(w);
    EXPECT_EQ(Marks(w).segmentsLaid(), 0u);
    EXPECT_FALSE(Drawn(Marks(w)));
}

}  // namespace
}  // namespace game::test
