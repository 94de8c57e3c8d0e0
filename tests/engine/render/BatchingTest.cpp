// Draw calls are batched by material and mesh, and counted the same way with and without GL.
#include "RenderFixture.h"

#include <functional>

namespace sl::test {
namespace {

class Batching : public ::testing::TestWithParam<RenderBackendKind> {};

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

// Culling keeps each renderer's world bounds between frames: they must follow every change of
// its transform, an ancestor's, and its mesh.
TEST(WorldBounds, FollowTransformsAncestorsAndMeshChanges) {
    RenderWorld w(RenderBackendKind::Null);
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

INSTANTIATE_TEST_SUITE_P(Backends, Batching,
                         ::testing::Values(RenderBackendKind::Null, RenderBackendKind::Offscreen),
                         [](const auto& info) {
                             return info.param == RenderBackendKind::Null ? "Null" : "Offscreen";
                         });

}  // namespace
}  // namespace sl::test
