// Draw calls are batched by material and mesh, and counted the same way with and without GL.
#include "RenderFixture.h"

#include <functional>
#include <optional>
#include <ostream>

#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderTarget.h>
#include <engine/render/detail/SceneRenderer.h>

namespace sl::test {
namespace {

class Batching : public ::testing::TestWithParam<PlatformBackendKind> {};

TEST_P(Batching, OneDrawPerMaterialAndMesh) {
    RenderWorld w(GetParam(), 320, 180);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* cam = w.AddCamera({0, 10, -40});
    cam->transform().SetLocalEulerDegrees({15, 0, 0});
    w.AddSun({0.3f, -1, 0.5f});
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_shared<Material>("Lit");
        m->SetColor("_Color", {0.2f * i, 0.5f, 1.0f - 0.2f * i, 1});
        materials.push_back(m);
    }
    // Interleaved on purpose: the order of creation must not split the batches.
    std::vector<MeshRenderer*> all;
    for (int i = 0; i < 300; ++i) {
        const char* mesh = i % 3 == 0 ? "sphere" : "box";
        glm::vec3 pos((i % 20) - 10.0f, 0, (i / 20) * 1.5f);
        all.push_back(
            w.AddMesh(mesh, materials[static_cast<size_t>(i) % 4], pos, {0.5f, 0.5f, 0.5f}));
    }
    // Builtin meshes are made per call: share one of each, as assets are shared.
    auto box = Mesh::Builtin("box"), sphere = Mesh::Builtin("sphere");
    for (int i = 0; i < 300; ++i) all[static_cast<size_t>(i)]->mesh = i % 3 == 0 ? sphere : box;

    w.Frame();
    const RenderStats& s = w.system->stats();
    EXPECT_EQ(s.renderersDrawn + s.renderersCulled, 300);
    EXPECT_GT(s.renderersDrawn, 250);
    EXPECT_EQ(s.drawCalls - s.shadowDrawCalls, 1 + 4 * 2) << "the sky, then 4 materials x 2 meshes";
    EXPECT_EQ(s.shadowDrawCalls, 2)
        << "one draw per mesh into the shadow map, whatever the materials";
    EXPECT_EQ(s.materialChanges, 1 + 4);
    EXPECT_EQ(s.meshChanges, 4 * 2);
    EXPECT_EQ(s.stateChanges, s.shaderChanges + s.materialChanges + s.meshChanges);

    // A renderer with its own material instance is a batch of its own.
    all[1]->material()->SetColor("_Color", {1, 1, 0, 1});
    w.Frame();
    EXPECT_EQ(w.system->stats().drawCalls - w.system->stats().shadowDrawCalls, 1 + 4 * 2 + 1);
}

// Particles are drawn as one quad each, except those of no size; without a device the quads are
// counted, not built: both must come to the same.
TEST_P(Batching, ParticleQuadsLeaveOutParticlesOfNoSize) {
    struct Case {
        const char* what;
        bool sizeOverLife;
        float sizeStart, sizeEnd;
        float objectScale;  // of the system's object (a local system scales its particles)
        int quads;
    };
    const Case cases[] = {
        {"every particle", false, 1, 1, 1, 5},
        {"shrunk to nothing past half their life", true, 1, -1, 1, 3},
        {"grown from nothing", true, 0, 1, 1, 4},
        {"scaled to nothing with their system", false, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        RenderWorld w(GetParam(), 160, 90);
        SL_REQUIRE_OFFSCREEN(w);
        Camera* cam = w.AddCamera({0, 0, -10});
        cam->clearFlags = CameraClear::SolidColor;
        Object* o = w.engine.CreateObject("Sparks");
        o->SetActive(false);
        o->transform().SetLocalScale(glm::vec3(c.objectScale));
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.simulationSpace = ParticleSimulationSpace::Local;
        ps->emission.rateOverTime = 0;
        ps->sizeOverLifetime = {c.sizeOverLife, c.sizeStart, c.sizeEnd};
        o->SetActive(true);
        // Lives a tenth to nine tenths gone (a frame's ageing apart), and one with no lifetime
        // of its own, which counts as just born.
        std::vector<Particle> particles(5);
        const float gone[] = {0.1f, 0.3f, 0.7f, 0.9f};
        for (size_t i = 0; i < particles.size(); ++i) {
            particles[i].size = 0.5f;
            particles[i].startLifetime = i < 4 ? 100.0f : 0.0f;
            particles[i].remainingLifetime = i < 4 ? 100.0f * (1.0f - gone[i]) : 100.0f;
        }
        ps->SetParticles(particles);
        w.Frame();
        const RenderStats& s = w.system->stats();
        EXPECT_EQ(s.particlesDrawn, 5) << c.what;
        EXPECT_EQ(s.drawCalls, 1) << c.what;
        EXPECT_EQ(s.triangles, 2 * c.quads) << c.what;
    }
}

// Culling keeps each renderer's world bounds between frames: they must follow every change of
// its transform, an ancestor's, and its mesh.
TEST(WorldBounds, FollowTransformsAncestorsAndMeshChanges) {
    RenderWorld w(PlatformBackendKind::Null);
    Object* parent = w.engine.CreateObject("parent");
    MeshRenderer* r = w.AddMesh("box", std::make_shared<Material>("Lit"), {1, 2, 3});
    r->object().SetParent(parent);
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = Mesh::Builtin("box")->positions;
    mesh->indices = Mesh::Builtin("box")->indices;
    mesh->MarkChanged();
    r->mesh = mesh;
    // Every corner of the local box, transformed now.
    auto expected = [&] {
        const Bounds& local = r->mesh->bounds();
        const glm::mat4& m = r->transform().localToWorld();
        Bounds b{glm::vec3(1e30f), glm::vec3(-1e30f)};
        for (int i = 0; i < 8; ++i) {
            glm::vec3 c((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                        (i & 4) ? local.max.z : local.min.z);
            glm::vec3 p = glm::vec3(m * glm::vec4(c, 1.0f));
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
        return b;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    Object* grandparent = w.engine.CreateObject("grandparent");
    const Step steps[] = {
        {"first", [] {}},
        {"unchanged", [] {}},
        {"moved",
         [&] {
             r->transform().SetPosition({5, 0, 0});
         }},
        {"turned",
         [&] {
             r->transform().SetLocalEulerDegrees({0, 45, 0});
         }},
        {"scaled",
         [&] {
             r->transform().SetLocalScale({2, 1, 3});
         }},
        {"parent moved",
         [&] {
             parent->transform().SetPosition({0, 10, 0});
         }},
        {"parent moved twice unread",
         [&] {
             parent->transform().SetPosition({0, 20, 0});
             parent->transform().SetPosition({0, 30, 0});
         }},
        {"reparented", [&] { parent->SetParent(grandparent); }},
        {"grandparent turned",
         [&] {
             grandparent->transform().SetLocalEulerDegrees({30, 0, 0});
         }},
        {"mesh grown",
         [&] {
             for (glm::vec3& p : mesh->positions) p *= 4.0f;
             mesh->MarkChanged();
         }},
        {"mesh replaced", [&] { r->mesh = Mesh::Builtin("sphere"); }},
    };
    for (const Step& step : steps) {
        step.change();
        const Bounds got = r->worldBounds(), want = expected();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got.min[k], want.min[k], 1e-4f) << step.what;
            EXPECT_NEAR(got.max[k], want.max[k], 1e-4f) << step.what;
        }
    }
}

// A body between two physics steps is drawn part way from one pose to the other: the camera and
// the shadow pass keep or cull it by where it is drawn, not by where the last step left it.
TEST(Culling, ByTheDrawnPoseNotTheSteppedOne) {
    struct Case {
        const char* what;
        glm::vec3 stepped, drawn;
        bool seen;
    };
    const Case cases[] = {
        {"stepped out of view, drawn in it", {400, 0, 10}, {0, 0, 10}, true},
        {"stepped in view, drawn out of it", {0, 0, 10}, {400, 0, 10}, false},
    };
    for (const Case& c : cases) {
        RenderWorld w(PlatformBackendKind::Null);
        w.AddCamera({0, 0, -5});
        w.AddSun({0.2f, -1, 0.3f});
        MeshRenderer* r = w.AddMesh("box", std::make_shared<Material>("Lit"), c.stepped);
        // The last step ended at `stepped`; half a step later (0.01 s of a 0.02 s step) the body
        // is drawn at `drawn`.
        Transform& t = r->transform();
        SteppedMotion& m = t.steppedMotion();
        m.toPosition = c.stepped;
        m.fromPosition = 2.0f * c.drawn - c.stepped;
        m.fromRotation = m.toRotation = t.rotation();
        m.step = w.engine.time().physicsStepCount();
        m.version = t.version();
        w.engine.RunFrame(0.01);
        ASSERT_EQ(w.engine.time().physicsStepCount(), m.step) << c.what;
        ASSERT_LT(glm::distance(t.drawnPosition(), c.drawn), 1e-3f) << c.what;

        const RenderStats& s = w.system->stats();
        EXPECT_EQ(s.renderersDrawn, c.seen ? 1 : 0) << c.what;
        EXPECT_EQ(s.renderersCulled, c.seen ? 0 : 1) << c.what;
        EXPECT_EQ(s.shadowDrawCalls, c.seen ? 1 : 0) << c.what << ": the shadow's caster";
    }
}

// What a camera's draws come to: batches, their order (state changes), culling, shadow casters.
struct DrawCounts {
    int drawCalls, shadowDrawCalls, shaderChanges, materialChanges, meshChanges, drawn, culled;
    int64_t triangles;
    explicit DrawCounts(const RenderStats& s)
        : drawCalls(s.drawCalls),
          shadowDrawCalls(s.shadowDrawCalls),
          shaderChanges(s.shaderChanges),
          materialChanges(s.materialChanges),
          meshChanges(s.meshChanges),
          drawn(s.renderersDrawn),
          culled(s.renderersCulled),
          triangles(s.triangles) {}
    friend bool operator==(const DrawCounts&, const DrawCounts&) = default;
    friend std::ostream& operator<<(std::ostream& out, const DrawCounts& c) {
        return out << "draws " << c.drawCalls << " (shadow " << c.shadowDrawCalls << "), shader/"
                   << "material/mesh changes " << c.shaderChanges << "/" << c.materialChanges << "/"
                   << c.meshChanges << ", drawn " << c.drawn << ", culled " << c.culled
                   << ", triangles " << c.triangles;
    }
};

// The renderer keeps its mesh and shadow caster lists between frames: after every kind of change
// its draws must be those of a renderer that makes its lists afresh.
TEST(KeptDrawLists, FollowEveryChangeOfTheRenderers) {
    RenderWorld w(PlatformBackendKind::Null, 320, 180);
    Camera* cam = w.AddCamera({0, 10, -40});
    cam->transform().SetLocalEulerDegrees({15, 0, 0});
    cam->cullingMask = ~(1u << 5);
    w.AddSun({0.3f, -1, 0.5f});
    auto matA = std::make_shared<Material>("Lit"), matB = std::make_shared<Material>("Lit");
    auto box = Mesh::Builtin("box"), sphere = Mesh::Builtin("sphere");
    std::vector<MeshRenderer*> r;
    for (int i = 0; i < 6; ++i) {
        r.push_back(w.AddMesh("box", i % 2 ? matB : matA, {2.0f * i - 5.0f, 0, 0}));
        r.back()->mesh = i % 3 == 2 ? sphere : box;
    }
    auto emptied = std::make_shared<Mesh>();
    emptied->positions = box->positions;
    emptied->indices = box->indices;
    emptied->MarkChanged();
    Object* parent = w.engine.CreateObject("parent");
    MeshRenderer* added = nullptr;

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first", [] {}},
        {"a renderer added",
         [&] {
             added = w.AddMesh("box", matA, {7, 0, 0});
             added->mesh = sphere;
         }},
        {"a renderer switched off", [&] { r[1]->SetEnabled(false); }},
        {"switched on again", [&] { r[1]->SetEnabled(true); }},
        {"its object deactivated", [&] { r[3]->object().SetActive(false); }},
        {"activated again", [&] { r[3]->object().SetActive(true); }},
        {"a renderer destroyed", [&] { w.engine.Destroy(&r[3]->object()); }},
        {"moved out of view",
         [&] {
             r[0]->transform().SetPosition({0, 0, -200});
         }},
        {"its parent moved it back",
         [&] {
             r[0]->object().SetParent(parent);
             parent->transform().SetPosition({0, 0, 200});
         }},
        {"another shared material", [&] { r[1]->SetSharedMaterial(matA); }},
        {"a material of its own", [&] { r[2]->material(); }},
        {"material made transparent", [&] { matB->SetRenderQueue(RenderQueue::Transparent); }},
        {"material made unlit", [&] { ASSERT_TRUE(matA->SetShader("Unlit").ok()); }},
        {"lit again", [&] { ASSERT_TRUE(matA->SetShader("Lit").ok()); }},
        {"mesh replaced", [&] { r[4]->mesh = sphere; }},
        {"mesh of its own", [&] { r[4]->mesh = emptied; }},
        {"mesh emptied",
         [&] {
             emptied->indices.clear();
             emptied->MarkChanged();
         }},
        {"shadow switched off", [&] { r[2]->castShadows = false; }},
        {"layer outside the camera's mask", [&] { r[1]->object().SetLayer(5); }},
        {"sorting order splits a batch", [&] { added->sortingOrder = 1; }},
        {"no material", [&] { r[5]->SetSharedMaterial(nullptr); }},
    };
    RenderTarget screen(320, 180);
    SceneRenderer kept(w.engine, nullptr);
    std::optional<DrawCounts> last;
    for (const Step& step : steps) {
        step.change();
        w.engine.RunFrame(1.0 / 60);  // destroys and activation take effect
        // The shadow map keeps what has not changed (tests/engine/render/LightingTest.cpp); here
        // the whole map is drawn, so that its casters are counted as a fresh renderer's are.
        kept.ForgetShadowMap();
        const DrawCounts got(kept.RenderCamera(*cam, screen));
        SceneRenderer fresh(w.engine, nullptr);
        const DrawCounts want(fresh.RenderCamera(*cam, screen));
        EXPECT_EQ(got, want) << step.what;
        if (last) {
            EXPECT_NE(want, *last) << step.what << ": the step should change what is drawn";
        }
        last = want;
    }
    EXPECT_GT(last->shadowDrawCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Batching,
                         ::testing::Values(PlatformBackendKind::Null,
                                           PlatformBackendKind::Offscreen),
                         [](const auto& info) {
                             return info.param == PlatformBackendKind::Null ? "Null" : "Offscreen";
                         });

}  // namespace
}  // namespace sl::test
