#pragma once
// app/: the executable. Chooses the backends, opens the store and content, and runs the frame
// loop until the game quits (or the script ends).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <engine/core/Result.h>

namespace sl {

enum class Backend { Window, Offscreen, Headless };

struct AppOptions {
    Backend backend = Backend::Window;
    std::optional<std::filesystem::path> savePath;  // default: the XDG data folder
    std::string scene;                              // default: the first scene of the build
    std::optional<std::filesystem::path> script;
    uint64_t seed = 0;
    bool offline = false;
    bool checkContent = false;
    std::optional<std::filesystem::path> screenshot;
    int screenshotFrame = 60;
    int64_t maxFrames = -1;  // -1: until the game quits
    std::filesystem::path contentDir;
    bool autoplay = false;
    // --size: the window's or the offscreen frame's size in pixels; default: the app settings'.
    std::optional<std::pair<int, int>> size;
    std::optional<std::filesystem::path> replay;  // a recorded run to watch (its level and car)
    std::optional<std::filesystem::path> record;  // each attempt is also saved here when it ends
    // A window (or the browser's page) normally runs on the clock; this makes each of its frames
    // 1/60 s of real time too, as headless runs are, so that a driven run does not depend on
    // how fast the machine draws.
    bool fixedClock = false;
    // --print-first-frame-time: when the first frame has run, print the monotonic clock's time
    // (CLOCK_MONOTONIC, nanoseconds) to stderr, so that a launcher can time launch to first frame
    // apart from the exit.
    bool printFirstFrameTime = false;
};

// A window's or frame's side in pixels (--size and settings/app.toml's window.width/height), and
// the highest frame rate window.targetFrameRate may ask for.
inline constexpr int kMinFrameSide = 16, kMaxFrameSide = 16384;
inline constexpr int kMaxFrameRate = 1000;

// "1920x1080" -> {1920, 1080}. Each side kMinFrameSide..kMaxFrameSide pixels; anything else is an
// error that says what was expected.
Result<std::pair<int, int>> ParseFrameSize(std::string_view text);

class Registry;
struct EngineSettings;

// Registers every module's component types, enum names, asset loaders and script commands, in
// layer order (engine, kits, game), then the app's own commands. A name taken twice is an error
// in the registry.
void RegisterModules(Registry& registry);
// Settings of an engine that runs with every module (RegisterModules).
EngineSettings WithModules();

// The content folder: --content, else next to the executable, else the source tree's.
std::filesystem::path FindContentDir(const char* argv0);

// Returns the process exit code.
int RunApp(const AppOptions& options);

}  // namespace sl
