// Canvases drawn for a camera: laid out in the camera's rectangle, their elements' transforms on
// the plane planeDistance in front of it, so world-space effects can follow UI elements.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/RenderSystem.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

// Each test starts from one turned 60° camera and one canvas drawn for it, 100 units away, on a
// null platform of 1920 × 1080 that the expected pixels are worked out from. Tests change the
// camera or add elements and then call ui.Layout() themselves, since rectangles and transforms are
// only checked after a layout.
struct CameraCanvasTest : ::testing::Test {
    void SetUp() override {
        SetLogPrinting(false);
        engine.AddSystem(&ui);
        PlatformDesc desc;
        desc.backend = PlatformBackendKind::Null;
        desc.width = 1920;
        desc.height = 1080;
        auto rs = RenderSystem::Create(engine, desc);
        // A failure here leaves SetUp before the camera and canvas exist; gtest then skips the
        // test body but still runs TearDown, which copes with an empty render.
        ASSERT_TRUE(rs.ok()) << rs.error();
        render = std::move(rs.value());
        Object* camObject = engine.CreateObject("Camera");
        camObject->transform().SetPosition({3, 2, -10});
        camObject->transform().SetLocalEulerDegrees(
            {10, 25, 0});  // turned, so the plane must turn too
        camera = camObject->AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
        Object* c = engine.CreateObject("Canvas");
        canvas = c->AddComponent<ui::Canvas>();
        canvas->renderMode = ui::CanvasRenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera;
        canvas->planeDistance = 100.0f;
    }
    void TearDown() override {
        render.reset();
        // The engine was given a bare pointer to the ui member, and ui is destroyed before engine,
        // so it has to be unregistered first.
        engine.RemoveSystem(&ui);
    }
    Object* AddElement(Object* parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                       glm::vec2 size) {
        Object* o = engine.CreateObject(name, parent);
        o->AddComponent<ui::UiRect>()->Place(anchor, position, size);
        o->AddComponent<ui::Image>();
        return o;
    }

    // Declared before ui, which is built from it and must be gone before it.
    Engine engine{sl::test::WithModules()};
    ui::UiSystem ui{engine};
    std::unique_ptr<RenderSystem> render;
    Camera* camera = nullptr;
    ui::Canvas* canvas = nullptr;
};

TEST_F(CameraCanvasTest, CanvasCoversTheCamerasRectangle) {
    camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // the right half of the screen
    Object* e = AddElement(&canvas->object(), "Corner", {0, 0}, {0, 0}, {100, 100});
    // With the pivot in the corner, position {0, 0} puts the element's own corner on the canvas's
    // corner; 100 units at scale 0.5 then give the 50 pixels expected below.
    e->GetComponent<ui::UiRect>()->pivot = {0, 0};
    ui.Layout();
    EXPECT_EQ(canvas->screenRect(), (ui::Rect{960, 0, 960, 1080}));
    EXPECT_FLOAT_EQ(canvas->scale(), 0.5f) << "960 wide fits the 1920 reference at half size";
    EXPECT_EQ(e->GetComponent<ui::UiRect>()->screenRect(), (ui::Rect{960, 0, 50, 50}));
    EXPECT_EQ(ui.HitTest({970, 10}).graphic, e->GetComponent<ui::Image>());
    EXPECT_EQ(ui.HitTest({10, 10}).graphic, nullptr) << "the left half is not this canvas";
}

TEST_F(CameraCanvasTest, TransformsSitOnThePlaneWhereTheCameraSeesThem) {
    Object* a = AddElement(&canvas->object(), "A", {0.25f, 0.75f}, {40, -30}, {200, 100});
    // A child anchored to its parent's corner, so the check also covers a transform nested under
    // another element's.
    Object* b = AddElement(a, "B", {1, 0}, {0, 0}, {10, 10});
    ui.Layout();
    for (Object* o : {a, b}) {
        SCOPED_TRACE(o->name());
        // The same point is reached by two routes: the world transform projected through the
        // camera, and the pivot that the layout computed in pixels. They agree only if the plane
        // follows the camera's position and turn.
        glm::vec3 screen = camera->WorldToScreenPoint(o->transform().position());
        glm::vec2 pivot = o->GetComponent<ui::UiRect>()->screenPivot();
        EXPECT_NEAR(screen.x, pivot.x, 1e-2);
        EXPECT_NEAR(screen.y, pivot.y, 1e-2);
        EXPECT_NEAR(screen.z, 100.0f, 1e-3) << "at the plane distance";
    }
    // One screen pixel at the plane: tan(30°) × 100 × 2 / 1080.
    float g = std::tan(30.0f * 3.14159265f / 180.0f) * 100.0f * 2.0f / 1080.0f;
    // Half of the 60° view is 30°, so the plane is 2 × 57.735 = 115.47 units high, and 115.47 /
    // 1080 ≈ 0.10692 units per pixel.
    EXPECT_NEAR(g, 0.10692f, 1e-4);
    EXPECT_NEAR(canvas->object().transform().lossyScale().x, g * canvas->scale(), 1e-5);
}

TEST_F(CameraCanvasTest, CanvasOfATargetCameraIsNotOnTheScreen) {
    camera->targetTexture = RenderTarget::Create(64, 32, 0);
    // Large enough to lie under the middle of the screen, so the misses below come from the
    // camera's target and not from the element's place.
    Object* e = AddElement(&canvas->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    ui.Layout();
    EXPECT_EQ(ui.HitTest({960, 540}).graphic, nullptr);
    EXPECT_TRUE(ui.BuildBatches(true).empty()) << "not drawn over the screen";
    // But a renderer drawing that camera gets its triangles, in the target's pixels.
    auto batches = ui.BuildCameraBatches(*camera, 1u << e->layer());
    // Fatal on failure, because the loop below reads batches[0].
    ASSERT_EQ(batches.size(), 1u);
    for (auto& v : batches[0].triangles) {
        EXPECT_GE(v.position.x, -1e-3);
        EXPECT_LE(v.position.x, 64 + 1e-3);
        EXPECT_LE(v.position.y, 32 + 1e-3);
    }
    EXPECT_TRUE(ui.BuildCameraBatches(*camera, 0).empty())
        << "a culling mask without the canvas's layer";
    // Without a camera the canvas is an overlay again.
    engine.Destroy(&camera->object());
    // The test leaves worldCamera as it was, so the canvas has to notice the loss itself and go
    // from the 64 × 32 target back to the whole window. The fixture's camera pointer must not be
    // used from here on.
    engine.RunFrame(1.0 / 60);
    ui.Layout();
    EXPECT_EQ(canvas->screenRect(), (ui::Rect{0, 0, 1920, 1080}));
}

}  // namespace
}  // namespace sl::test
