// The window backend on a real display (skipped without one; run the suite under xvfb-run to
// include it). Events pushed into SDL's queue must reach sl::Input (through the event pump) within
// the same frame.
#include <SDL.h>

#include "RenderFixture.h"

#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>

namespace sl::test {
namespace {

TEST(WindowBackend, DrawsFramesAndFeedsInput) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display";
    SetLogPrinting(false);
    Engine engine;
    InputSystem input(engine);
    RenderSystemDesc desc;
    desc.backend = RenderBackendKind::Window;
    desc.width = 320;
    desc.height = 200;
    auto created = RenderSystem::Create(engine, desc);
    SetLogPrinting(true);
    if (!created)
        GTEST_SKIP() << created.error();
    RenderSystem& rs = *created.value();
    EXPECT_EQ(rs.backendKind(), RenderBackendKind::Window);
    EXPECT_GE(rs.screenSize().x, 320);

    auto* cam = engine.CreateObject("Camera")->AddComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    engine.RunFrames(3);
    Image frame = rs.ReadBack(nullptr);
    EXPECT_TRUE(ColorNear(frame.GetPixel(10, 10), {0.2f, 0.4f, 0.6f, 1}, 0.01f));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(Input::Of(Engine::Current()).GetKeyDown(Key::A));
    EXPECT_TRUE(engine.quitRequested());

    // The screen follows the window's size.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 240);
    engine.RunFrames(2);
    EXPECT_EQ(rs.screenSize(), glm::ivec2(400, 240));
    EXPECT_EQ(rs.ReadBack(nullptr).width(), 400);
    rs.SetFullscreen(true);
    engine.RunFrames(2);
    EXPECT_TRUE(rs.fullscreen());
    rs.SetFullscreen(false);
    EXPECT_FALSE(rs.fullscreen());

    // A capped frame rate holds the window's frames to it.
    rs.SetTargetFrameRate(20);
    auto start = std::chrono::steady_clock::now();
    engine.RunFrames(6);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
}

}  // namespace
}  // namespace sl::test
