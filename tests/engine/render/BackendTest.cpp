// The backends themselves: the window's message without a display, the desktop GL fallback,
// screenshots, and the frame-rate setting.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <tests/support/Registration.h>
#include "RenderFixture.h"

namespace sl::test {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
  public:
    // A null value clears the variable. The old value is copied because setenv and unsetenv may
    // invalidate what getenv returned. The name is kept as a bare pointer, so it must outlive the
    // object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set before, which is kept apart from one
        // set to an empty string.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WindowBackend, WithoutADisplayFailsWithOneMessageNamingTheOtherBackends) {
    // All three have to be gone before the render system is created; they get their old values
    // back when the test ends, also when it is skipped.
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    // Capturing starts before the engine is made, so a line logged while it starts up would fail
    // the test as well.
    LogCapture log;
    Engine engine{sl::test::WithModules()};
    PlatformDesc desc;
    desc.backend = PlatformBackendKind::Window;
    auto rs = RenderSystem::Create(engine, desc);
    if (rs)
        GTEST_SKIP() << "this machine opened a window without DISPLAY (a console display driver)";
    // A search that may only match at position 0: the message must begin with these words.
    EXPECT_EQ(rs.error().rfind("PLATFORM: cannot open a window", 0), 0u) << rs.error();
    EXPECT_NE(rs.error().find("--offscreen"), std::string::npos) << rs.error();
    EXPECT_NE(rs.error().find("--headless"), std::string::npos) << rs.error();
    EXPECT_EQ(rs.error().find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(log.Lines().empty()) << "the caller reports it; nothing else is logged";
}

TEST(OffscreenBackend, DesktopGlFallbackDrawsTheSame) {
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    PlatformDesc desc;
    desc.backend = PlatformBackendKind::Offscreen;
    desc.width = 64;
    desc.height = 64;
    desc.forceDesktopGl = true;
    auto rs = RenderSystem::Create(engine, desc);
    // Printing is switched back on before the result is looked at, so the early return of a
    // skipped test cannot leave it off.
    SetLogPrinting(true);
    if (!rs)
        GTEST_SKIP() << rs.error();
    EXPECT_NE(rs.value()->backend().description().find("OpenGL"), std::string::npos);
    EXPECT_FALSE(rs.value()->backend().isGles());
    Object* camObj = engine.CreateObject("Camera");
    camObj->transform().SetPosition({0, 0, -3});
    auto* cam = camObj->AddComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    auto* r = engine.CreateObject("Box")->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Builtin("box");
    // Unlit, so the box shows its own colour without a light in the scene and the pixel can be
    // compared directly.
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor("_Color", {0, 1, 0, 1});
    r->SetSharedMaterial(m);
    engine.RunFrame(1.0 / 60);
    Image frame = rs.value()->ReadBack(nullptr);
    // The box sits at the origin in front of the camera and covers the centre of the 64 x 64
    // image; the corner pixel shows the clear colour.
    EXPECT_TRUE(ColorNear(frame.GetPixel(32, 32), {0, 1, 0, 1}, 0.01f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(1, 1), {0, 0, 0, 1}, 0.01f));
}

TEST(Screenshot, SavesTheLastFrameAsPng) {
    for (PlatformBackendKind kind : {PlatformBackendKind::Offscreen, PlatformBackendKind::Null}) {
        RenderWorld w(kind, 96, 54);
        SL_REQUIRE_OFFSCREEN(w);
        Camera* cam = w.AddCamera();
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = {1, 0.5f, 0, 1};
        Image frame = w.Frame();
        // Both passes use the same path, so the file is removed at the end of each and the second
        // cannot load the first one's picture.
        std::string path =
            (std::filesystem::temp_directory_path() / "sl-render-screenshot-test.png").string();
        ASSERT_TRUE(w.system->SaveScreenshot(path));
        auto loaded = Image::LoadPng(path);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded.value().width(), 96);
        EXPECT_EQ(loaded.value().height(), 54);
        // Rows come back the same way up as they were read.
        for (int y : {0, 20, 53})
            EXPECT_EQ(loaded.value().GetPixel8(10, y), frame.GetPixel8(10, y));
        // The null backend draws nothing and its image is all zeros, alpha included, whatever the
        // camera's clear colour. For the other, 0.5 has no exact 8-bit value (127/255 is 0.498,
        // 128/255 is 0.502), hence the tolerance.
        Color expected =
            kind == PlatformBackendKind::Null ? Color{0, 0, 0, 0} : Color{1, 0.5f, 0, 1};
        EXPECT_TRUE(ColorNear(loaded.value().GetPixel(10, 10), expected, 0.01f));
        std::filesystem::remove(path);
    }
}

TEST(Screenshot, ReportsAFolderThatDoesNotExist) {
    RenderWorld w(PlatformBackendKind::Null, 8, 8);
    Status s = w.system->SaveScreenshot("/nonexistent-folder/shot.png");
    ASSERT_FALSE(s);
    // The error must name the path, so that the caller can report it without adding anything.
    EXPECT_NE(s.error().find("/nonexistent-folder/shot.png"), std::string::npos);
}

TEST(RenderSystem, TargetFrameRateIsKeptAndNeverHoldsBackHeadlessRuns) {
    RenderWorld w(PlatformBackendKind::Null, 8, 8);
    w.system->SetTargetFrameRate(5);
    EXPECT_EQ(w.system->targetFrameRate(), 5);
    auto start = std::chrono::steady_clock::now();
    w.engine.RunFrames(10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
        << "10 frames at 5 a second would take 2 s";
    // A negative rate reads back as given, while 0 is turned into -1, so uncapped has one value
    // for readers to test.
    w.system->SetTargetFrameRate(-1);
    EXPECT_EQ(w.system->targetFrameRate(), -1);
    w.system->SetTargetFrameRate(0);
    EXPECT_EQ(w.system->targetFrameRate(), -1) << "0 means uncapped too";
}

TEST(RenderSystem, ScreenSizeIsTheBackendsAndTheEngineFindsItsSystemWhileItLives) {
    RenderWorld w(PlatformBackendKind::Null, 800, 600);
    EXPECT_EQ(w.engine.Get<RenderSystem>(), w.system.get());
    EXPECT_EQ(w.system->screenSize(), glm::ivec2(800, 600));
    EXPECT_EQ(RenderSystem::ScreenSize(w.engine), glm::ivec2(800, 600));
    // Destroys the render system while the engine lives on. The engine's lookup must then give
    // null instead of a stale pointer, and the static size query must still answer.
    w.system.reset();
    EXPECT_EQ(w.engine.Get<RenderSystem>(), nullptr);
    EXPECT_EQ(RenderSystem::ScreenSize(w.engine), glm::ivec2(1280, 720))
        << "the default without a system";
}

}  // namespace
}  // namespace sl::test
