// Draw calls are batched by material and mesh, and counted the same way with and without GL.
#include "RenderFixture.h"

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

INSTANTIATE_TEST_SUITE_P(Backends, Batching,
                         ::testing::Values(RenderBackendKind::Null, RenderBackendKind::Offscreen),
                         [](const auto& info) {
                             return info.param == RenderBackendKind::Null ? "Null" : "Offscreen";
                         });

}  // namespace
}  // namespace sl::test
