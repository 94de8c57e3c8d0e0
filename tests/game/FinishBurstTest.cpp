// The finish burst as a player sees it: the car crossing the line sets it off, its sparks fly
// out around the finish on screen, and they are gone once their life is over.
#include "GamePlayWorld.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <engine/physics/Rigidbody.h>
#include <engine/render/Camera.h>
#include <engine/render/Image.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSystem.h>

namespace game::test {
namespace {

// The burst's sparks start golden (1, 0.85, 0.2) and redden as they fade: warm pixels, red and
// green high over blue. Nothing else near the finish line is that colour.
bool Spark(const sl::Color& c) {
    return c.r > 0.75f && c.g > 0.45f && c.b < 0.45f && c.r - c.b > 0.4f;
}

// Spark pixels within `radius` pixels of `centre` (screen pixels from the bottom left).
int SparksAround(const sl::Image& frame, glm::vec2 centre, float radius) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (glm::distance(glm::vec2(x, y), centre) <= radius && Spark(frame.GetPixel(x, y)))
                ++n;
        }
    }
    return n;
}

TEST(FinishBurst, PlaysAroundTheFinishAsTheCarCrossesTheLineAndIsGoneAfterItsLife) {
    GamePlayWorld w;
    sl::PlatformDesc desc;
    desc.backend = sl::PlatformBackendKind::Offscreen;
    desc.width = 320;
    desc.height = 180;
    auto rs = sl::RenderSystem::Create(w.engine, desc);
    if (!rs)
        GTEST_SKIP() << "no offscreen rendering: " << rs.error();
    std::unique_ptr<sl::RenderSystem> render = std::move(rs.value());
    sl::Object& finish = w.Finish();
    sl::Object* celebration = finish.FindChild("Celebration");
    ASSERT_NE(celebration, nullptr);
    auto* burst = celebration->GetComponent<sl::ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->isPlaying()) << "the burst went off as the level was built";

    // 15 m before the line and rolling towards it at 12 m/s, the chase camera behind.
    const sl::Transform& line = finish.transform();
    w.car().transform().SetPositionAndRotation(
        line.position() - line.forward() * 15.0f + glm::vec3(0, 0.6f, 0), line.rotation());
    auto* body = w.car().GetComponent<sl::Rigidbody>();
    ASSERT_NE(body, nullptr);
    body->SetVelocity(line.forward() * 12.0f);
    w.Frames(30);
    ASSERT_EQ(w.gm().currentState, GameState::Playing) << "not at the line yet";
    EXPECT_EQ(burst->particleCount(), 0);
    sl::Camera* camera = sl::Camera::main(w.engine);
    ASSERT_NE(camera, nullptr);
    // Spark pixels around the burst's centre on screen, or anywhere on it.
    auto sparksAround = [&](bool anywhere) {
        const sl::Image frame = render->ReadBack(nullptr);
        glm::vec3 at = camera->WorldToScreenPoint(celebration->transform().position());
        if (anywhere)
            return SparksAround(frame, {0, 0}, 1e6f);
        EXPECT_GT(at.z, 0.0f) << "the finish is in front of the camera";
        return SparksAround(frame, glm::vec2(at), 0.25f * static_cast<float>(frame.width()));
    };
    const int before = sparksAround(false), beforeAnywhere = sparksAround(true);

    for (int i = 0; i < 120 && w.gm().currentState != GameState::LevelComplete; ++i) w.Frames(1);
    ASSERT_EQ(w.gm().currentState, GameState::LevelComplete) << "the car crossed the line";
    EXPECT_TRUE(burst->isPlaying());
    w.Simulate(0.3);
    // Out from the burst's centre above the line, all of them.
    std::vector<sl::Particle> sparks(static_cast<size_t>(burst->main.maxParticles));
    sparks.resize(static_cast<size_t>(burst->GetParticles(sparks)));
    EXPECT_GE(sparks.size(), 100u);
    const glm::vec3 centre = celebration->transform().position();
    for (const sl::Particle& p : sparks) ASSERT_LT(glm::distance(p.position, centre), 6.0f);
    const int during = sparksAround(false);
    EXPECT_GT(during, before + 100) << "the burst is drawn around the finish";

    // Their life is 2.2 s at most: gone, from the scene and from the screen.
    w.Simulate(2.5);
    EXPECT_EQ(burst->particleCount(), 0);
    EXPECT_LE(sparksAround(true), beforeAnywhere + 5);
}

}  // namespace
}  // namespace game::test
