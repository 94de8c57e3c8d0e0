// The course as drawn with its content surfaces: textures are sampled on the track (not one
// flat colour), mapped by the metre so that lane lines keep their place, on straights, bends and
// ramps alike; a car in the air casts its shadow on the track where the sun says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <engine/content/Instancing.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/render/Camera.h>
#include <engine/render/Image.h>
#include <engine/render/Light.h>
#include <engine/render/Material.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderSystem.h>
#include <game/CourseBuilder.h>
#include <game/CourseDescription.h>
#include <tests/support/Registration.h>

namespace game::test {

namespace {

std::string ContentDir() {
    return std::string(STUNTLINE_SOURCE_DIR) + "/content";
}

float Luma(const sl::Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

struct CourseView {
    sl::Engine engine{sl::test::WithModules()};
    std::unique_ptr<sl::RenderSystem> render;
    CourseBuilder* builder = nullptr;
    sl::Camera* camera = nullptr;

    // `walls`: textured (red and white panels), or plain grey so that red pixels are kerbs.
    explicit CourseView(const char* level, bool texturedWalls = true) {
        sl::SetLogPrinting(false);
        sl::PlatformDesc desc;
        desc.backend = sl::PlatformBackendKind::Offscreen;
        desc.width = 320;
        desc.height = 320;
        auto rs = sl::RenderSystem::Create(engine, desc);
        if (!rs)
            return;
        render = std::move(rs.value());
        sl::Object* sun = engine.CreateObject("Sun");
        sun->transform().SetLocalEulerDegrees({60, 20, 0});
        sun->AddComponent<sl::Light>()->intensity = 1.5f;
        sl::Object* lvl = engine.CreateObject("Level");
        lvl->SetActive(false);
        builder = lvl->AddComponent<CourseBuilder>();
        builder->course = CourseDescription::LoadFile(ContentDir() + "/levels/" + level).value();
        auto load = [this](const char* name) {
            return engine.assets().Load<sl::Material>(name).value();
        };
        builder->trackMaterial = load("materials/course/track.toml");
        builder->bendMaterial = load("materials/course/bend.toml");
        builder->rampMaterial = load("materials/course/ramp.toml");
        builder->landingMaterial = load("materials/course/landing.toml");
        if (texturedWalls)
            builder->wallMaterial = load("materials/course/wall.toml");
        else
            builder->wallColor = {0.5f, 0.5f, 0.5f, 1};
        lvl->SetActive(true);
        camera = engine.CreateObject("Camera")->AddComponent<sl::Camera>();
        camera->fieldOfView = 30.0f;
    }
    // Looking straight down on the track `height` m above the centre line point `along` m from
    // the start, the top of the picture facing along the course there.
    sl::Image LookDown(size_t pathIndex, float height) {
        const auto& path = builder->path();
        glm::vec3 p = path[pathIndex].position;
        glm::vec3 next = path[std::min(pathIndex + 1, path.size() - 1)].position;
        float yaw = std::atan2(next.x - p.x, next.z - p.z);
        camera->transform().SetPosition(p + glm::vec3(0, height, 0));
        camera->transform().SetRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)) *
                                        glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
        engine.RunFrame(1.0 / 60.0);
        sl::Image frame = render->ReadBack(nullptr);
        // For looking at: SL_RENDER_TEST_SHOTS=1 saves the pictures under /tmp.
        if (std::getenv("SL_RENDER_TEST_SHOTS"))
            (void)frame.SavePng("/tmp/sl-course-" + std::to_string(pathIndex) + ".png");
        return frame;
    }
};

// The middle of the picture, where the track is: brightness spread and the share of bright pixels
// (lane paint).
struct Patch {
    float spread = 0.0f;
    float brightShare = 0.0f;
};
Patch Measure(const sl::Image& f, int half) {
    float lo = 1.0f, hi = 0.0f;
    int bright = 0, n = 0;
    for (int y = 160 - half; y < 160 + half; ++y) {
        for (int x = 160 - half; x < 160 + half; ++x) {
            float l = Luma(f.GetPixel(x, y));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
            bright += l > 0.75f ? 1 : 0;
            ++n;
        }
    }
    return {hi - lo, static_cast<float>(bright) / static_cast<float>(n)};
}

TEST(CourseLook, TheTrackIsTexturedWithItsLaneLines) {
    CourseView view("level00.toml");
    if (!view.render)
        GTEST_SKIP() << "no offscreen rendering";
    // 40 m above the start the picture is 21 m across: the whole width of the track and a few
    // dashes.
    sl::Image f = view.LookDown(0, 40.0f);
    Patch asphalt = Measure(f, 100);
    EXPECT_GT(asphalt.spread, 0.3f) << "asphalt grain and white paint, not one flat colour";
    EXPECT_GT(asphalt.brightShare, 0.01f) << "lane lines";
    EXPECT_LT(asphalt.brightShare, 0.4f) << "mostly asphalt";
    // The dashed centre line runs along the middle of the track: the centre column of the picture
    // is bright in some rows and dark in others.
    int paint = 0;
    for (int y = 60; y < 260; ++y) paint += Luma(f.GetPixel(160, y)) > 0.7f ? 1 : 0;
    EXPECT_GT(paint, 20) << "dashes on the centre line";
    EXPECT_LT(paint, 180) << "with gaps between them";
}

TEST(CourseLook, BendsShowTheirKerbs) {
    CourseView view("level02.toml", false);
    if (!view.render)
        GTEST_SKIP() << "no offscreen rendering";
    // The middle of the course's bend (level 3 turns right after 90 m of straights).
    size_t mid = 0;
    const auto& path = view.builder->path();
    float best = -1.0f;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        // The point where the direction changes most is inside the bend.
        // Headings on the ground: a ramp's climb is no bend.
        auto flat = [](glm::vec3 d) { return glm::normalize(glm::vec3(d.x, 0.0f, d.z)); };
        glm::vec3 a = flat(path[i].position - path[i - 1].position);
        glm::vec3 b = flat(path[i + 1].position - path[i].position);
        float turn = 1.0f - glm::dot(a, b);
        if (turn > best && glm::length(path[i + 1].position - path[i].position) < 8.0f) {
            best = turn;
            mid = i;
        }
    }
    ASSERT_GT(best, 0.0f);
    sl::Image f = view.LookDown(mid, 40.0f);
    int red = 0;
    for (int y = 0; y < 320; y += 2) {
        for (int x = 0; x < 320; x += 2) {
            sl::Color c = f.GetPixel(x, y);
            red += c.r > 0.45f && c.g < 0.25f && c.b < 0.25f ? 1 : 0;
        }
    }
    EXPECT_GT(red, 40) << "red kerb blocks along the bend's edges";
}

// A car 8 m over the first straight (as over a jump's gap), seen from above: the track is darker
// where the sun's ray through the car's middle meets it, and only at the high quality; the same
// distance on the other side of the car is not darkened.
TEST(CourseLook, ACarInTheAirCastsItsShadowOnTheTrackWhereTheSunSays) {
    CourseView view("level00.toml");
    if (!view.render)
        GTEST_SKIP() << "no offscreen rendering";
    const size_t at = 6;
    const glm::vec3 ground = view.builder->path()[at].position;
    sl::Object* car = sl::InstantiatePrefab(view.engine, "prefabs/cars/Car0.toml");
    ASSERT_NE(car, nullptr);
    const glm::vec3 middle = ground + glm::vec3(0.0f, 8.0f, 0.0f);
    car->transform().SetPosition(middle);
    const glm::vec3 sun = view.engine.Find("Sun")->transform().forward();
    ASSERT_LT(sun.y, -0.5f);
    const glm::vec3 shadow = middle + sun * ((middle.y - ground.y) / -sun.y);
    const glm::vec3 across = ground - (shadow - ground);  // away from the sun, as far
    // Mean brightness of 7 x 7 pixels around where `p` is seen (lane paint and grain average out).
    auto luma = [&](const sl::Image& f, glm::vec3 p) {
        glm::vec3 s = view.camera->WorldToScreenPoint(p);
        float sum = 0.0f;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                sum += Luma(f.GetPixel(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy));
        return sum / 49.0f;
    };
    sl::Image high = view.LookDown(at, 25.0f);
    sl::SetRenderQuality(view.engine, sl::RenderQuality::Low);
    sl::Image low = view.LookDown(at, 25.0f);
    EXPECT_LT(luma(high, shadow), 0.7f * luma(low, shadow)) << "the car's shadow on the track";
    // (The high quality adds the asphalt's faint highlight: lit track is no darker there.)
    EXPECT_GT(luma(high, across), 0.95f * luma(low, across)) << "lit track beside it";
}

}  // namespace

}  // namespace game::test
