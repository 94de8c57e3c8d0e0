// Cameras: projection of known points, the round trip back to the world, culling by layer,
// viewport rects and depth order.
#include "RenderFixture.h"

#include <functional>

namespace sl::test {
namespace {

struct ProjectionCase {
    // Names the row in failure messages, as the whole table runs through one test body.
    const char* what;
    bool orthographic;
    // x, y, width and height as fractions of the screen, so {0.5, 0, 0.5, 1} is the right half.
    glm::vec4 rect;
    glm::vec3 world;
    // z is the depth along the camera's forward axis, not the straight distance: {0, 10, 10} has
    // depth 10, though it is about 14.1 away.
    glm::vec3 screen;  // expected, pixels from the bottom-left of a 1600 x 900 screen
};

class WorldToScreen : public ::testing::TestWithParam<ProjectionCase> {};

// Projects the point and checks it against the table, then feeds the computed result, depth
// included, through the inverse. Without the depth in s.z a pixel would only fix a line in the
// world, not a point.
TEST_P(WorldToScreen, KnownPoints) {
    const ProjectionCase& c = GetParam();
    RenderWorld w(PlatformBackendKind::Null, 1600, 900);
    Camera* cam = w.AddCamera({0, 0, 0});
    cam->fieldOfView = 90.0f;  // tan(45) = 1: at distance d the view is 2d high
    cam->orthographic = c.orthographic;
    // Half the height of the view in world units: a point 5 up lands on the top edge, y = 900, at
    // whatever depth. It matters only to the orthographic rows, as the field of view does to the
    // others.
    cam->orthographicSize = 5.0f;
    cam->rect = c.rect;
    glm::vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 0.01f) << c.what;
    EXPECT_NEAR(s.y, c.screen.y, 0.01f) << c.what;
    EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.what;
    // And back.
    glm::vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, c.world), 0.0f, 1e-3f) << c.what;
}

const glm::vec4 kFull{0, 0, 1, 1};
INSTANTIATE_TEST_SUITE_P(
    Table, WorldToScreen,
    ::testing::Values(
        ProjectionCase{"straight ahead is the centre", false, kFull, {0, 0, 10}, {800, 450, 10}},
        ProjectionCase{"top edge at 45 degrees up", false, kFull, {0, 10, 10}, {800, 900, 10}},
        ProjectionCase{"right is +x, the width follows the aspect",
                       false,
                       kFull,
                       {10, 0, 10},
                       {800 + 800 * 9.0f / 16.0f, 450, 10}},
        ProjectionCase{"below and left",
                       false,
                       kFull,
                       {-2, -5, 20},
                       {800 - 80 * 9.0f / 16.0f, 450 - 112.5f, 20}},
        ProjectionCase{"orthographic ignores distance", true, kFull, {0, 5, 30}, {800, 900, 30}},
        ProjectionCase{"orthographic width", true, kFull, {5 * 16.0f / 9.0f, 0, 1}, {1600, 450, 1}},
        ProjectionCase{
            "a camera on the right half", false, {0.5f, 0, 0.5f, 1}, {0, 0, 10}, {1200, 450, 10}}));

TEST(Camera, ViewportPointsAndRaysAgreeWithScreenPoints) {
    RenderWorld w(PlatformBackendKind::Null, 1600, 900);
    Camera* cam = w.AddCamera({1, 2, 3});
    // Moved and turned, so that a mistake in the view's translation or rotation can't hide behind
    // an identity matrix.
    cam->transform().SetLocalEulerDegrees({10, 30, 0});
    glm::vec3 world(4, 1, 12);
    glm::vec3 v = cam->WorldToViewportPoint(world);
    glm::vec3 s = cam->WorldToScreenPoint(world);
    // Viewport points run from 0 to 1 over the camera's rect; they scale by the whole screen here
    // because the rect is left at its default.
    EXPECT_NEAR(s.x, v.x * 1600, 1e-2f);
    EXPECT_NEAR(s.y, v.y * 900, 1e-2f);
    EXPECT_NEAR(glm::distance(cam->ViewportToWorldPoint(v), world), 0.0f, 1e-3f);
    Ray ray = cam->ScreenPointToRay({s.x, s.y});
    // Measured from the ray's own origin, so the check holds wherever along the line of sight the
    // ray starts. A dot product above 0.99999 allows about a quarter of a degree.
    glm::vec3 toPoint = glm::normalize(world - ray.origin);
    EXPECT_GT(glm::dot(ray.direction, toPoint), 0.99999f);
    // A point behind the camera has a negative depth.
    EXPECT_LT(cam->WorldToScreenPoint(cam->transform().position() - cam->transform().forward()).z,
              0.0f);
}

// The camera keeps its view matrix between calls: it must follow every move of the camera and
// of its parents, as a view made afresh for the same place does.
TEST(Camera, TheKeptViewFollowsEveryMove) {
    RenderWorld w(PlatformBackendKind::Null, 320, 180);
    Object* rig = w.engine.CreateObject("Rig");
    Object* other = w.engine.CreateObject("Other");
    other->transform().SetPosition({-4, 1, 2});
    Camera* cam = w.AddCamera({0, 2, -5});
    cam->object().SetParent(rig);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other, so their order matters. The first changes nothing and reads
    // the view once, which gives each later step an earlier matrix that could wrongly be kept.
    const Step steps[] = {
        {"as placed", [] {}},
        {"moved",
         [&] {
             cam->transform().SetLocalPosition({1, 3, -6});
         }},
        {"turned",
         [&] {
             cam->transform().SetLocalEulerDegrees({10, 30, 0});
         }},
        {"its parent moved",
         [&] {
             rig->transform().SetPosition({5, 0, 5});
         }},
        {"its parent turned",
         [&] {
             rig->transform().SetLocalEulerDegrees({0, -45, 5});
         }},
        {"another parent", [&] { cam->object().SetParent(other); }},
    };
    for (const Step& step : steps) {
        step.change();
        const glm::mat4 kept = cam->viewMatrix();
        // A new camera without a parent, given the world position and rotation that the tested one
        // has now. It has no earlier view to reuse, and it is right whatever pose a change of
        // parent leaves behind.
        Camera* fresh = w.AddCamera(cam->transform().position(), "Fresh");
        fresh->transform().SetRotation(cam->transform().rotation());
        const glm::mat4 want = fresh->viewMatrix();
        for (int c = 0; c < 4; ++c) {
            // glm matrices are indexed by column first, then row.
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(kept[c][r], want[c][r], 1e-4f) << step.what;
        }
        w.engine.Destroy(&fresh->object());
        // A frame passes between steps, so each change comes in a later frame than the last read
        // of the view.
        w.engine.RunFrame(1.0 / 60);
    }
}

TEST(Camera, PixelRectFollowsTheTargetSize) {
    RenderWorld w(PlatformBackendKind::Null, 1920, 1080);
    Camera* cam = w.AddCamera();
    PixelRect r = cam->pixelRect();
    EXPECT_EQ(r.width, 1920.0f);
    EXPECT_EQ(r.height, 1080.0f);
    // With a target texture set, the same full rect is measured against 480 x 270 instead of the
    // screen.
    cam->targetTexture = RenderTarget::Create(480, 270, 0);
    EXPECT_EQ(cam->pixelRect().width, 480.0f);
    EXPECT_EQ(cam->pixelRect().height, 270.0f);
    // Back to the screen first: SetPixelRect turns pixels into fractions of the current target,
    // and the values below expect 1920 x 1080.
    cam->targetTexture = nullptr;
    cam->SetPixelRect({100, 50, 960, 540});
    EXPECT_FLOAT_EQ(cam->rect.x, 100.0f / 1920);
    // rect.w is the fourth component, the height: 540 / 1080 = 0.5.
    EXPECT_FLOAT_EQ(cam->rect.w, 0.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 960.0f / 540);
}

TEST(Camera, MainIsTheTaggedCamera) {
    RenderWorld w(PlatformBackendKind::Null);
    Camera* a = w.AddCamera({0, 0, 0}, "A");
    Camera* b = w.AddCamera({0, 0, 0}, "B");
    a->depth = 5;
    EXPECT_EQ(Camera::main(w.engine), b)
        << "without a tag: the screen camera with the lowest depth";
    // The tag outweighs depth: A is chosen although its depth is still the higher one.
    a->object().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(w.engine), a);
    // A disabled camera is passed over even with the tag, so the choice falls back to B.
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(w.engine), b);
}

struct MaskCase {
    const char* what;
    // Bit n stands for layer n.
    uint32_t mask;
    bool disableGreen;
    bool redDrawn, greenDrawn;
};

class CullingMask : public ::testing::TestWithParam<MaskCase> {};

// The two boxes differ in layer, 0 for red and 8 for green, and stand side by side so that neither
// hides the other. Each is looked for at the pixel of its projected centre.
TEST_P(CullingMask, DrawsOnlyEnabledRenderersOnLayersInTheMask) {
    const MaskCase& c = GetParam();
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* cam = w.AddCamera({0, 0, -4});
    cam->clearFlags = CameraClear::SolidColor;
    // Black, so a box that is not drawn leaves its colour channel at 0, well under the 0.5
    // threshold.
    cam->backgroundColor = {0, 0, 0, 1};
    cam->cullingMask = c.mask;
    // Unlit, so the pixels show the plain colour though the scene has no light.
    auto unlit = [](Color col) {
        auto m = std::make_shared<Material>("Unlit");
        m->SetColor("_Color", col);
        return m;
    };
    MeshRenderer* red = w.AddMesh("box", unlit({1, 0, 0}), {-1, 0, 0}, {1, 1, 1}, 0);
    MeshRenderer* green = w.AddMesh("box", unlit({0, 1, 0}), {1, 0, 0}, {1, 1, 1}, 8);
    if (c.disableGreen)
        green->SetEnabled(false);
    Image frame = w.Frame();
    glm::vec3 rp = cam->WorldToScreenPoint(red->transform().position());
    glm::vec3 gp = cam->WorldToScreenPoint(green->transform().position());
    EXPECT_EQ(frame.GetPixel(static_cast<int>(rp.x), static_cast<int>(rp.y)).r > 0.5f, c.redDrawn)
        << c.what;
    EXPECT_EQ(frame.GetPixel(static_cast<int>(gp.x), static_cast<int>(gp.y)).g > 0.5f, c.greenDrawn)
        << c.what;
    // The pixels alone can't tell a culled box from one drawn but not visible; the count of drawn
    // renderers can.
    EXPECT_EQ(w.system->stats().renderersDrawn, (c.redDrawn ? 1 : 0) + (c.greenDrawn ? 1 : 0))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CullingMask,
    ::testing::Values(MaskCase{"every layer", 0xFFFFFFFFu, false, true, true},
                      MaskCase{"all but layer 8", ~(1u << 8), false, true, false},
                      MaskCase{"only layer 8", 1u << 8, false, false, true},
                      MaskCase{"nothing", 0u, false, false, false},
                      MaskCase{"a switched-off renderer", 0xFFFFFFFFu, true, true, false}));

struct OrderCase {
    float depthA, depthB;
    // Expected colours at one pixel in each half of the screen.
    Color left, right;
};

class CameraOrder : public ::testing::TestWithParam<OrderCase> {};

// There are no meshes, so each pixel shows the background of the last camera that cleared it. A
// covers the whole screen and B the right half, which starts at x = 80; the probes at x = 20 and x
// = 140 lie well inside either side.
TEST_P(CameraOrder, CamerasDrawInDepthOrderIntoTheirRects) {
    const OrderCase& c = GetParam();
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* a = w.AddCamera({0, 0, 0}, "A");
    a->clearFlags = CameraClear::SolidColor;
    a->backgroundColor = {1, 0, 0, 1};
    a->depth = c.depthA;
    Camera* b = w.AddCamera({0, 0, 0}, "B");
    b->clearFlags = CameraClear::SolidColor;
    b->backgroundColor = {0, 0, 1, 1};
    b->rect = {0.5f, 0, 0.5f, 1};
    b->depth = c.depthB;
    Image frame = w.Frame();
    EXPECT_TRUE(ColorNear(frame.GetPixel(20, 45), c.left, 0.01f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(140, 45), c.right, 0.01f));
}

// In the first row the left stays red although B draws last, so its clear keeps to its rect. In
// the second, A is still created first but draws last, so depth and not creation order decides.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraOrder,
    ::testing::Values(OrderCase{0, 1, {1, 0, 0, 1}, {0, 0, 1, 1}},    // B last: its half is blue
                      OrderCase{2, 1, {1, 0, 0, 1}, {1, 0, 0, 1}}));  // A last covers all

}  // namespace
}  // namespace sl::test
