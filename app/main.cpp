/*
 * Turns the command line into one sl::AppOptions and hands it to sl::RunApp, whose result becomes
 * the exit code. Flags and numbers are bound straight to the options' fields, while the backend
 * choice, the frame size and the paths land in local variables first and are converted once
 * parsing is done. Two contradictory flags or a malformed size end the run with code 2 before
 * RunApp is reached.
 */
#include <CLI/CLI.hpp>

#include <app/App.h>

int main(int argc, char** argv) {
    sl::AppOptions options;
    CLI::App cli{"Stuntline: a car-stunt game"};
    bool headless = false;
    bool offscreen = false;
    std::string save, script, screenshot, content, replay, record;
    cli.add_flag("--headless", headless,
                 "Run without window, GL or audio device (fixed 1/60 s frames)");
    cli.add_flag("--offscreen", offscreen, "Render without a window (screenshots, pixel tests)");
    cli.add_option("--save", save, "The save file (default: the user's data folder)");
    cli.add_option("--scene", options.scene, "The first scene (default: the build's first scene)");
    cli.add_option("--script", script,
                   "Drive the run with an automation script (see docs/automation.md)")
        ->check(CLI::ExistingFile);
    cli.add_option("--seed", options.seed, "Seed of the random source");
    cli.add_flag("--offline", options.offline, "Report the internet as unreachable");
    cli.add_flag("--check-content", options.checkContent,
                 "Load every scene and asset and report all errors");
    cli.add_option("--screenshot", screenshot,
                   "Save a PNG screenshot after --screenshot-frame frames");
    cli.add_option("--screenshot-frame", options.screenshotFrame, "The frame of --screenshot")
        ->default_val(60);
    cli.add_option("--frames", options.maxFrames, "Stop after this many frames");
    cli.add_option("--content", content, "The content folder")->check(CLI::ExistingDirectory);
    std::string size;
    cli.add_option("--size", size,
                   "The window's or the offscreen frame's size, WIDTHxHEIGHT pixels (1920x1080)");
    cli.add_flag("--autoplay", options.autoplay,
                 "Play the whole campaign with the autopilot and print a table");
    cli.add_option("--replay", replay,
                   "Watch a recorded run (a .ghost file) on its level with its car")
        ->check(CLI::ExistingFile);
    cli.add_option("--record", record, "Save each attempt's run to this file when it ends");
    cli.add_flag("--fixed-clock", options.fixedClock,
                 "Advance 1/60 s per frame in a window too (driven runs that must not depend on "
                 "the frame rate)");
    cli.add_flag("--print-first-frame-time", options.printFirstFrameTime,
                 "Print 'first frame at NS' (the monotonic clock, ns) to stderr after the first "
                 "frame (launch timing)");
    // The macro returns from main on a parse error and also after --help, so the code below sees
    // only a fully read command line.
    CLI11_PARSE(cli, argc, argv);

    if (headless && offscreen) {
        std::fprintf(stderr, "stuntline: choose one of --headless and --offscreen\n");
        return 2;
    }
    // Both flags set was refused above, so the order of this chain decides nothing; with neither
    // flag the run gets a window.
    options.backend = headless    ? sl::Backend::Headless
                      : offscreen ? sl::Backend::Offscreen
                                  : sl::Backend::Window;
    // An empty string counts as "not given", and options.size then keeps its default.
    if (!size.empty()) {
        auto parsed = sl::ParseFrameSize(size);
        if (!parsed) {
            std::fprintf(stderr, "stuntline: --size: %s\n", parsed.error().c_str());
            return 2;
        }
        options.size = parsed.value();
    }
    // The same rule holds for the five paths: an empty one is not copied, so the field keeps the
    // value AppOptions started with.
    if (!save.empty())
        options.savePath = save;
    if (!script.empty())
        options.script = script;
    if (!screenshot.empty())
        options.screenshot = screenshot;
    if (!replay.empty())
        options.replay = replay;
    if (!record.empty())
        options.record = record;
    // Without --content, FindContentDir picks the folder with argv[0] to work from. A folder given
    // by hand has already passed the ExistingDirectory check.
    options.contentDir =
        content.empty() ? sl::FindContentDir(argv[0]) : std::filesystem::path(content);
    return sl::RunApp(options);
}
