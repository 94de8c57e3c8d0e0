// The window backend on a real display (skipped without one; run the suite under xvfb-run to
// include it). Events pushed into SDL's queue must reach sl::Input (through the event pump) within
// the same frame.
#include <SDL.h>

#include "RenderFixture.h"

#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

TEST(WindowBackend, DrawsFramesAndFeedsInput) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display";
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    InputSystem input(engine);
    PlatformDesc desc;
    desc.backend = PlatformBackendKind::Window;
    desc.width = 320;
    desc.height = 200;
    auto created = RenderSystem::Create(engine, desc);
    SetLogPrinting(true);
    if (!created)
        GTEST_SKIP() << created.error();
    RenderSystem& rs = *created.value();
    EXPECT_EQ(rs.backendKind(), PlatformBackendKind::Window);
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

    // Window points from the top-left become drawable pixels from the bottom-left; a finger's
    // 0..1 of the window likewise; the mouse events SDL makes up for a finger are dropped.
    glm::vec2 size = rs.screenSize();
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 30;
    click.button.y = 50;
    SDL_PushEvent(&click);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    SDL_Event fingerMouse{};
    fingerMouse.type = SDL_MOUSEMOTION;
    fingerMouse.motion.which = SDL_TOUCH_MOUSEID;
    fingerMouse.motion.x = 1;
    fingerMouse.motion.y = 1;
    SDL_PushEvent(&fingerMouse);
    engine.RunFrame(1.0 / 60);
    Input& in = Input::Of(engine);
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    glm::vec2 scale = size / glm::vec2(rs.backend().windowSize());
    EXPECT_EQ(in.mousePosition(), glm::vec2(30 * scale.x, size.y - 50 * scale.y));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).id, 3);
    EXPECT_EQ(in.GetTouch(0).position, glm::vec2(0.5f * size.x, 0.75f * size.y));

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
