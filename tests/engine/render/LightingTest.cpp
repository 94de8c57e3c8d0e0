// The sun's shadow, the sky's ambient light, the highlight on a shiny surface and the distance
// fog as they come out in pixels.
#include "RenderFixture.h"

#include <functional>
#include <string>
#include <vector>

#include <engine/render/RenderQuality.h>

namespace sl::test {
namespace {

std::shared_ptr<Material> LitColour(Color c) {
    auto m = std::make_shared<Material>("Lit");
    m->SetColor("_Color", c);
    return m;
}

float Brightness(const Color& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

const glm::vec3 kSlantingSun = glm::normalize(glm::vec3(0.5f, -1.0f, 0.3f));
// Where the light of kSlantingSun that passes `p` meets the ground (y = 0).
glm::vec3 GroundUnder(glm::vec3 p) {
    return p + kSlantingSun * (p.y / -kSlantingSun.y);
}

// A grey ground seen from straight above, a box over it and a sun shining down at a slant.
struct ShadowScene {
    RenderWorld w{PlatformBackendKind::Offscreen, 320, 320};
    Camera* camera = nullptr;
    const glm::vec3 sun = kSlantingSun;

    MeshRenderer* box = nullptr;

    explicit ShadowScene(float boxHeight) {
        if (!w.system)
            return;
        camera = w.AddCamera({0, 15, 0});
        camera->transform().SetLocalEulerDegrees({90, 0, 0});
        camera->fieldOfView = 40.0f;
        w.AddSun(sun);
        w.AddMesh("plane", LitColour({0.6f, 0.6f, 0.6f, 1}), {0, 0, 0}, {4, 1, 4});
        box = w.AddMesh("box", LitColour({0.9f, 0.3f, 0.2f, 1}), {0, boxHeight, 0});
    }
    // Where the light that passes `p` meets the ground.
    glm::vec3 OnGround(glm::vec3 p) const { return p + sun * (p.y / -sun.y); }
    Color At(const Image& frame, glm::vec3 world) const {
        glm::vec3 s = camera->WorldToScreenPoint(world);
        return frame.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

struct ShadowCase {
    float boxHeight;  // of the box's centre; 0.5 rests it on the ground
    glm::vec3 probe;  // a point of the box whose shadow is looked for
    const char* what;
};

class SunShadow : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(SunShadow, DarkensTheGroundWhereTheLightIsBlocked) {
    const ShadowCase& c = GetParam();
    ShadowScene scene(c.boxHeight);
    SL_REQUIRE_OFFSCREEN(scene.w);
    glm::vec3 shadowed = scene.OnGround(c.probe);
    // The same distance from the box on the side towards the sun: lit.
    glm::vec3 lit = glm::vec3(-shadowed.x, 0.0f, -shadowed.z);

    Image high = scene.w.Frame();
    MaybeSave(high, std::string("shadow-") + c.what);
    float inShadow = Brightness(scene.At(high, shadowed));
    float inLight = Brightness(scene.At(high, lit));
    EXPECT_LT(inShadow, inLight * 0.7f)
        << c.what << ": the ground under the box's shadow is darker";

    // Without shadows that patch of ground is lit like any other, and a lit patch looks the
    // same either way (no speckles of the ground shadowing itself).
    SetRenderQuality(scene.w.engine, RenderQuality::Low);
    Image low = scene.w.Frame();
    EXPECT_NEAR(Brightness(scene.At(low, shadowed)), inLight, 0.02f) << c.what;
    EXPECT_NEAR(Brightness(scene.At(low, lit)), inLight, 0.02f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, SunShadow,
                         ::testing::Values(
                             // High over the ground: the shadow is well away from the box, where
                             // the light says, so a player can read the height of a jump.
                             ShadowCase{3.0f, {0.0f, 3.0f, 0.0f}, "high"},
                             // Resting on the ground: the shadow starts right at the box's foot
                             // (no gap under it, as too large a depth bias would leave).
                             ShadowCase{0.5f, {0.5f, 0.25f, 0.0f}, "resting"}));

TEST(SunShadow, AGroundWithNothingOverItIsLitEvenly) {
    ShadowScene scene(3.0f);
    SL_REQUIRE_OFFSCREEN(scene.w);
    Image frame = scene.w.Frame();
    // Lit ground away from the shadow, sampled on a grid: no acne, no stripes.
    float lo = 1.0f, hi = 0.0f;
    for (float x = -4.5f; x <= -1.5f; x += 0.25f) {
        for (float z = -4.5f; z <= -1.5f; z += 0.25f) {
            float b = Brightness(scene.At(frame, {x, 0.0f, z}));
            lo = std::min(lo, b);
            hi = std::max(hi, b);
        }
    }
    EXPECT_LT(hi - lo, 0.02f);
}

// The shadow map is kept from frame to frame while the light's box stays put, and only the
// texels of casters that changed are drawn again: every kind of change must show in the next
// frame, both where the shadow goes and where it was.
struct CasterChange {
    const char* what;
    std::function<void(ShadowScene&)> change;
    std::vector<glm::vec3> darkAfter;  // points of the box (or boxes) whose shadow must show
    std::vector<glm::vec3> litAfter;   // ground points that must be lit again
};

class KeptShadowMap : public ::testing::TestWithParam<CasterChange> {};

TEST_P(KeptShadowMap, FollowsEveryChangeOfItsCasters) {
    const CasterChange& c = GetParam();
    ShadowScene scene(3.0f);
    SL_REQUIRE_OFFSCREEN(scene.w);
    const glm::vec3 lit = {-3.0f, 0.0f, -3.0f};
    const glm::vec3 shadowed = scene.OnGround({0.0f, 3.0f, 0.0f});
    scene.w.Frame();
    // Nothing changed: nothing is drawn into the map, and what it holds still shadows.
    Image same = scene.w.Frame();
    EXPECT_EQ(scene.w.system->stats().shadowDrawCalls, 0) << c.what;
    const float inLight = Brightness(scene.At(same, lit));
    EXPECT_LT(Brightness(scene.At(same, shadowed)), inLight * 0.7f) << c.what;

    c.change(scene);
    Image after = scene.w.Frame();
    MaybeSave(after, std::string("kept-shadow-") + c.what);
    for (glm::vec3 p : c.darkAfter) {
        EXPECT_LT(Brightness(scene.At(after, scene.OnGround(p))), inLight * 0.7f)
            << c.what << ": the shadow of " << p.x << "," << p.y << "," << p.z;
    }
    for (glm::vec3 p : c.litAfter) {
        EXPECT_NEAR(Brightness(scene.At(after, p)), inLight, 0.02f)
            << c.what << ": the ground at " << p.x << "," << p.z << " is lit again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptShadowMap,
    ::testing::Values(CasterChange{"moved",
                                   [](ShadowScene& s) {
                                       s.box->transform().SetPosition({-2.5f, 3.0f, 0.0f});
                                   },
                                   {{-2.5f, 3.0f, 0.0f}},
                                   {GroundUnder({0.0f, 3.0f, 0.0f})}},
                      CasterChange{"turned",
                                   [](ShadowScene& s) {
                                       s.box->transform().SetLocalScale({4.0f, 1.0f, 1.0f});
                                       s.box->transform().SetLocalEulerDegrees({0.0f, 90.0f, 0.0f});
                                   },
                                   {{0.0f, 3.0f, 1.8f}, {0.0f, 3.0f, -1.8f}},
                                   {}},
                      CasterChange{"switched off",
                                   [](ShadowScene& s) { s.box->SetEnabled(false); },
                                   {},
                                   {GroundUnder({0.0f, 3.0f, 0.0f})}},
                      CasterChange{"stops casting",
                                   [](ShadowScene& s) { s.box->castShadows = false; },
                                   {},
                                   {GroundUnder({0.0f, 3.0f, 0.0f})}},
                      CasterChange{
                          "joined by another",
                          [](ShadowScene& s) {
                              s.w.AddMesh("box", LitColour(Color::White()), {-2.5f, 3.0f, -2.0f});
                          },
                          {{0.0f, 3.0f, 0.0f}, {-2.5f, 3.0f, -2.0f}},
                          {}},
                      CasterChange{"mesh changed",
                                   [](ShadowScene& s) {
                                       // The box's own mesh edited in place: the same mesh, a new
                                       // version.
                                       auto mesh = std::make_shared<Mesh>();
                                       auto box = Mesh::Builtin("box");
                                       mesh->positions = box->positions;
                                       mesh->normals = box->normals;
                                       mesh->uvs = box->uvs;
                                       mesh->indices = box->indices;
                                       mesh->MarkChanged();
                                       s.box->mesh = mesh;
                                       s.w.Frame();
                                       for (glm::vec3& p : mesh->positions) p.x += 2.5f;
                                       mesh->MarkChanged();
                                   },
                                   {{2.5f, 3.0f, 0.0f}},
                                   {GroundUnder({0.0f, 3.0f, 0.0f})}}),
    [](const ::testing::TestParamInfo<CasterChange>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) {
            if (*p != ' ')
                name += *p;
        }
        return name;
    });

// While casters or the view move steadily, each frame samples a shadow map drawn in the frame
// before (its raster done, so the draws do not wait for it), drawn with the casters where their
// motion takes them: the shadow must still fall where the box is now, not where it was.
struct SteadyMotion {
    const char* what;
    glm::vec3 boxStep;     // per frame
    glm::vec3 cameraStep;  // per frame
};

class ShadowMapAhead : public ::testing::TestWithParam<SteadyMotion> {};

TEST_P(ShadowMapAhead, ShadowFollowsAMovingCasterWithoutLag) {
    const SteadyMotion& c = GetParam();
    ShadowScene scene(3.0f);
    SL_REQUIRE_OFFSCREEN(scene.w);
    const glm::vec3 lit = {-3.0f, 0.0f, -3.0f};
    glm::vec3 box{0.3f, 3.0f, 0.0f};
    glm::vec3 eye{0.0f, 15.0f, 0.0f};
    const glm::vec3 along = glm::length(c.boxStep) > 0 ? glm::normalize(c.boxStep) : glm::vec3(0);
    for (int frame = 0; frame < 6; ++frame) {
        scene.box->transform().SetPosition(box);
        scene.camera->transform().SetPosition(eye);
        Image image = scene.w.Frame();
        if (frame >= 2) {
            EXPECT_EQ(scene.w.system->stats().shadowMapsFromEarlierFrames, 1)
                << c.what << ", frame " << frame << ": the map drawn in the frame before serves";
        }
        MaybeSave(image, std::string("shadow-ahead-") + c.what + std::to_string(frame));
        const float inLight = Brightness(scene.At(image, lit));
        // The box moves away from the side its shadow falls on (the sun shines towards +x): the
        // shadow's leading edge is cast by the box's bottom face, its trailing edge by the top.
        // Ground in line with a point of the bottom face near its front is dark; ground in line
        // with a point just behind the top face is lit. A map one frame behind would have both
        // the other way round.
        const glm::vec3 front = box + along * 0.25f - glm::vec3(0, 0.5f, 0),
                        behind = box - along * 0.8f + glm::vec3(0, 0.5f, 0);
        EXPECT_LT(Brightness(scene.At(image, scene.OnGround(front))), inLight * 0.7f)
            << c.what << ", frame " << frame << ": the shadow of the box's front";
        if (glm::length(along) > 0) {
            EXPECT_GT(Brightness(scene.At(image, scene.OnGround(behind))), inLight * 0.95f)
                << c.what << ", frame " << frame << ": the ground behind the box is lit";
        }
        box += c.boxStep;
        eye += c.cameraStep;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShadowMapAhead,
                         ::testing::Values(SteadyMotion{"box", {-0.6f, 0, 0}, {0, 0, 0}},
                                           SteadyMotion{"camera", {0, 0, 0}, {0.3f, 0, 0.2f}},
                                           SteadyMotion{"both", {-0.6f, 0, 0}, {-0.3f, 0, 0}}),
                         [](const ::testing::TestParamInfo<SteadyMotion>& info) {
                             return std::string(info.param.what);
                         });

// A caster that moves by less than a texel each frame: a parked car settling on its springs
// (back and forth by a hair) draws nothing into either map, however long it goes on; one that
// creeps the same small steps in one direction is drawn again once it has gone far enough from
// where the map has it, so its shadow keeps up with it.
struct SmallMotion {
    const char* what;
    float step;     // m a frame along -x (the box's shadow falls towards +x)
    bool settling;  // back and forth instead of onwards
};

class ShadowMapOfSmallMotion : public ::testing::TestWithParam<SmallMotion> {};

TEST_P(ShadowMapOfSmallMotion, DrawsOnlyWhatATexelWouldShow) {
    const SmallMotion& c = GetParam();
    ShadowScene scene(3.0f);
    SL_REQUIRE_OFFSCREEN(scene.w);
    const glm::vec3 lit = {-3.0f, 0.0f, -3.0f};
    glm::vec3 box{0.3f, 3.0f, 0.0f}, drawn = box;
    int framesDrawingShadows = 0;
    Image image;
    for (int frame = 0; frame < 120; ++frame) {
        drawn = box;
        scene.box->transform().SetPosition(box);
        image = scene.w.Frame();
        if (frame >= 2) {
            framesDrawingShadows += scene.w.system->stats().shadowDrawCalls > 0 ? 1 : 0;
            EXPECT_EQ(scene.w.system->stats().shadowMapsFromEarlierFrames, 1)
                << c.what << ", frame " << frame << ": a map drawn before serves";
        }
        box.x += c.settling && frame % 2 == 1 ? c.step : -c.step;
    }
    if (c.settling) {
        EXPECT_EQ(framesDrawingShadows, 0) << c.what << ": nothing a texel would show moved";
    } else {
        EXPECT_GT(framesDrawingShadows, 0) << c.what << ": the creep is drawn";
    }
    // The shadow is where the box is now: its front (bottom face) dark, the ground just behind
    // its top face lit. After the creep (half a metre) a map left as it was would have both the
    // other way round.
    const float inLight = Brightness(scene.At(image, lit));
    const glm::vec3 along{-1.0f, 0.0f, 0.0f};
    const glm::vec3 front = drawn + along * 0.25f - glm::vec3(0, 0.5f, 0),
                    behind = drawn - along * 0.8f + glm::vec3(0, 0.5f, 0);
    EXPECT_LT(Brightness(scene.At(image, scene.OnGround(front))), inLight * 0.7f) << c.what;
    EXPECT_GT(Brightness(scene.At(image, scene.OnGround(behind))), inLight * 0.95f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ShadowMapOfSmallMotion,
                         ::testing::Values(
                             // A hair either way, well under the map's texel (about 7 cm here).
                             SmallMotion{"settling", 0.0005f, true},
                             // Steps under the tolerance that add up to half a metre.
                             SmallMotion{"creeping", 0.004f, false}),
                         [](const ::testing::TestParamInfo<SmallMotion>& info) {
                             return std::string(info.param.what);
                         });

// A sky of one horizon colour, a white box near the camera and a big one far away.
struct FogScene {
    RenderWorld w{PlatformBackendKind::Offscreen, 160, 90};
    Camera* camera = nullptr;
    RenderSettings* settings = nullptr;
    const Color horizon{0.3f, 0.8f, 0.45f, 1};

    FogScene() {
        if (!w.system)
            return;
        auto sky = std::make_shared<Material>("Sky");
        sky->SetColor("_TopColor", {0.1f, 0.2f, 0.9f, 1});
        sky->SetColor("_HorizonColor", horizon);
        sky->SetColor("_GroundColor", {0.3f, 0.3f, 0.3f, 1});
        sky->SetFloat("_SunSize", 0.0f);
        settings = w.engine.CreateObject("Settings")->AddComponent<RenderSettings>();
        settings->skyMaterial = sky;
        camera = w.AddCamera({0, 0, 0});
        camera->farClipPlane = 3000.0f;
        w.AddSun({0.2f, -0.5f, 1.0f});
        w.AddMesh("box", LitColour(Color::White()), {-2.0f, 0, 12.0f}, {2, 2, 2});
        w.AddMesh("box", LitColour(Color::White()), {300.0f, 0, 1500.0f}, {300, 300, 10});
    }
    Color Near(const Image& f) const { return At(f, {-2.0f, 0, 11.0f}); }
    Color Far(const Image& f) const { return At(f, {300.0f, 0, 1495.0f}); }
    Color At(const Image& f, glm::vec3 p) const {
        glm::vec3 s = camera->WorldToScreenPoint(p);
        return f.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

TEST(DistanceFog, FarSurfacesFadeIntoTheSkysHorizon) {
    FogScene scene;
    SL_REQUIRE_OFFSCREEN(scene.w);
    Image frame = scene.w.Frame();
    MaybeSave(frame, "fog");
    EXPECT_TRUE(ColorNear(scene.Far(frame), scene.horizon, 0.03f)) << "1.5 km away: all fog";
    EXPECT_GT(Brightness(scene.Near(frame)), 0.75f) << "12 m away: the white box itself";
    EXPECT_FALSE(ColorNear(scene.Near(frame), scene.horizon, 0.2f));

    // Another sky, another fog colour.
    const Color dusk{0.9f, 0.5f, 0.3f, 1};
    scene.settings->skyMaterial->SetColor("_HorizonColor", dusk);
    frame = scene.w.Frame();
    EXPECT_TRUE(ColorNear(scene.Far(frame), dusk, 0.03f));

    scene.settings->fog = false;
    frame = scene.w.Frame();
    EXPECT_GT(Brightness(scene.Far(frame)), 0.75f) << "without fog the far box is white";
}

// A white box seen from the side, pitched 45 degrees so that its upper face tilts up towards the
// camera and its lower face down: with no sun, only the ambient light shows them.
struct AmbientScene {
    RenderWorld w{PlatformBackendKind::Offscreen, 160, 160};
    Camera* camera = nullptr;
    std::shared_ptr<Material> sky;

    AmbientScene() {
        if (!w.system)
            return;
        sky = std::make_shared<Material>("Sky");
        sky->SetFloat("_SunSize", 0.0f);
        auto* settings = w.engine.CreateObject("Settings")->AddComponent<RenderSettings>();
        settings->skyMaterial = sky;
        settings->ambientColor = {0.5f, 0.5f, 0.5f, 1};
        camera = w.AddCamera({0, 0, -4});
        MeshRenderer* box = w.AddMesh("box", LitColour(Color::White()), {0, 0, 0}, {2, 2, 2});
        box->transform().SetLocalEulerDegrees({45, 0, 0});
    }
    void SetSky(Color above, Color below) {
        sky->SetColor("_TopColor", above);
        sky->SetColor("_HorizonColor", above);
        sky->SetColor("_GroundColor", below);
    }
    // Points on the faces towards the camera: the upper one faces up, the lower one down.
    Color FacingUp(const Image& f) const { return At(f, {0, 0.5f, -0.3f}); }
    Color FacingDown(const Image& f) const { return At(f, {0, -0.5f, -0.3f}); }
    Color At(const Image& f, glm::vec3 p) const {
        glm::vec3 s = camera->WorldToScreenPoint(p);
        return f.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

// Blue over red minus the same of another colour: how much bluer the first is.
float Bluer(const Color& a, const Color& b) {
    return (a.b - a.r) - (b.b - b.r);
}

TEST(HemisphereAmbient, AFaceTurnedUpTakesTheSkysTintAndOneTurnedDownTheGrounds) {
    AmbientScene scene;
    SL_REQUIRE_OFFSCREEN(scene.w);
    const Color blue{0.2f, 0.35f, 0.95f, 1}, red{0.9f, 0.25f, 0.1f, 1};
    scene.SetSky(blue, red);
    Image frame = scene.w.Frame();
    MaybeSave(frame, "ambient");
    const Color up = scene.FacingUp(frame), down = scene.FacingDown(frame);
    EXPECT_GT(up.b, up.r + 0.05f) << "lit from a blue sky";
    EXPECT_GT(down.r, down.b + 0.05f) << "lit from a red ground";
    EXPECT_GT(Brightness(up), Brightness(down) + 0.1f) << "more light comes from above";

    // The other way round: the tints follow the sky's colours, not which way a face turns.
    scene.SetSky(red, blue);
    frame = scene.w.Frame();
    const Color up2 = scene.FacingUp(frame), down2 = scene.FacingDown(frame);
    EXPECT_GT(Bluer(down2, up2), 0.1f) << "now the ground is the blue one";
    EXPECT_GT(Bluer(up, up2), 0.1f) << "the face turned up follows the sky";
    EXPECT_GT(Bluer(down2, down), 0.1f) << "the face turned down follows the ground";
}

// A shiny white sphere under a sun from the upper right, on the camera's side.
struct HighlightScene {
    RenderWorld w{PlatformBackendKind::Offscreen, 240, 240};
    Camera* camera = nullptr;
    std::shared_ptr<Material> paint;
    const glm::vec3 toSun = glm::normalize(glm::vec3(0.7f, 0.6f, -0.8f));
    const float radius = 1.0f;

    HighlightScene() {
        if (!w.system)
            return;
        camera = w.AddCamera({0, 0, -5});
        w.AddSun(-toSun);
        paint = LitColour({0.5f, 0.5f, 0.5f, 1});
        paint->SetFloat("_Specular", 1.0f);
        paint->SetFloat("_Smoothness", 0.7f);
        w.AddMesh("sphere", paint, {0, 0, 0}, glm::vec3(2.0f * radius));
    }
    // The point of the sphere whose normal halves the way to the sun and to the eye: there the
    // sun's reflection meets the eye.
    glm::vec3 Highlight() const {
        const glm::vec3 eye = camera->transform().position();
        glm::vec3 n = glm::normalize(toSun + glm::normalize(eye));
        for (int i = 0; i < 8; ++i) n = glm::normalize(toSun + glm::normalize(eye - n * radius));
        return n * radius;
    }
    // The highlight's point mirrored through the upright plane holding the way to the sun: as
    // much lit by the sun and the sky, but away from the reflection.
    glm::vec3 Elsewhere() const {
        const glm::vec3 m = glm::normalize(glm::cross(toSun, glm::vec3(0, 1, 0)));
        const glm::vec3 h = Highlight();
        return h - 2.0f * glm::dot(h, m) * m;
    }
    Color At(const Image& f, glm::vec3 p) const {
        glm::vec3 s = camera->WorldToScreenPoint(p);
        return f.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

TEST(CarPaintHighlight, ShinesWhereTheSunsReflectionMeetsTheEyeAndNowhereElse) {
    HighlightScene scene;
    SL_REQUIRE_OFFSCREEN(scene.w);
    const glm::vec3 eye = scene.camera->transform().position();
    ASSERT_GT(glm::dot(glm::normalize(scene.Elsewhere()), glm::normalize(eye)), 0.3f)
        << "the mirrored point is on the side the camera sees";
    Image frame = scene.w.Frame();
    MaybeSave(frame, "highlight");
    const Color shine = scene.At(frame, scene.Highlight());
    const Color elsewhere = scene.At(frame, scene.Elsewhere());
    EXPECT_GT(Brightness(shine), Brightness(elsewhere) + 0.2f) << "the highlight";
    EXPECT_GT(Brightness(shine), 0.85f);

    // A matt paint: the two points are lit alike, so the difference above is the highlight.
    scene.paint->SetFloat("_Specular", 0.0f);
    frame = scene.w.Frame();
    EXPECT_TRUE(
        ColorNear(scene.At(frame, scene.Highlight()), scene.At(frame, scene.Elsewhere()), 0.03f));
    EXPECT_LT(Brightness(scene.At(frame, scene.Highlight())), Brightness(shine) - 0.2f);
}

}  // namespace
}  // namespace sl::test
