// Script commands for the simulated ad networks: their fill and outcome, and what they showed.
#include <engine/automation/ScriptDriver.h>
#include <engine/input/Input.h>
#include <engine/render/RenderSystem.h>
#include <kit/adsdk/AdScreen.h>
#include <kit/adsdk/SimulatedAdNetworks.h>

namespace sl::adsdk {
namespace {

// Reads the first argument as a network id for ads-fill and ads-outcome. The count is tested
// before Arg(0) is read, so a bare command gets a message naming the choices.
Result<AdNetworkId> NetworkArg(ScriptCall& c) {
    if (c.count() < 1)
        return Error{"an ad network is missing (display or video)"};
    return ParseAdNetworkId(c.Arg(0));
}

// One shown ad as a table. ads-shown and the ads state both go through here, so a key renamed or
// added changes for both, and for the scripts that read them.
Value ShownValue(const ShownAd& ad) {
    Value::Table t;
    t.emplace_back("network", ad.network);
    t.emplace_back("format", ad.format);
    t.emplace_back("id", ad.id);
    t.emplace_back("at", ad.atSeconds);
    t.emplace_back("result", ad.result);
    return Value(std::move(t));
}

// The core with a full-screen ad up, or null.
SimulationCore* Showing(Engine& engine) {
    auto* installed = engine.Get<SimulatedAdNetworks>();
    if (!installed)
        return nullptr;
    // The display network is asked first, so if both cores had an ad up, the display one would be
    // returned.
    for (SimulationCore* core : {&installed->display().core(), &installed->video().core()}) {
        if (core->showing())
            return core;
    }
    return nullptr;
}

// Builds the ads state. Missing networks are no error here, as they are in ads-shown: installed
// and showing read false, so a script can test for them.
Value AdsState(Engine& engine) {
    Value::List shown;
    for (auto& ad : ShownAds(engine)) shown.push_back(ShownValue(ad));
    Value::Table t;
    t.emplace_back("installed", engine.Get<SimulatedAdNetworks>() != nullptr);
    // Taken before the next line moves the list out; read afterwards, the size could no longer be
    // relied on.
    t.emplace_back("shownCount", static_cast<int64_t>(shown.size()));
    t.emplace_back("shown", Value(std::move(shown)));
    SimulationCore* core = Showing(engine);
    t.emplace_back("showing", core != nullptr);
    // The null test comes first because CurrentShow needs a core; with no ad up, closable is
    // simply false.
    t.emplace_back("closable", core != nullptr && core->CurrentShow().canClose);
    return Value(std::move(t));
}

Status FillCommand(ScriptCall& c) {
    auto network = NetworkArg(c);
    if (!network)
        return Error{network.error()};
    // Only these two words pass, so the comparison in the call below can treat whatever is not
    // "on" as off. A word such as "On" or "true" is refused rather than silently turning the fill
    // off.
    if (c.count() < 2 || (c.Arg(1) != "on" && c.Arg(1) != "off"))
        return Error{"expected on or off"};
    return SetAdNetworkFill(c.engine(), network.value(), c.Arg(1) == "on");
}

// Checks the network, then that an outcome is given, then its spelling. Nothing is changed until
// all have passed, so a mistyped command leaves the network's outcome as it was.
Status OutcomeCommand(ScriptCall& c) {
    auto network = NetworkArg(c);
    if (!network)
        return Error{network.error()};
    if (c.count() < 2)
        return Error{"an outcome is missing (finished, skipped or failed)"};
    auto outcome = ParseRewardOutcome(c.Arg(1));
    if (!outcome)
        return Error{outcome.error()};
    return SetAdNetworkOutcome(c.engine(), network.value(), outcome.value());
}

Status ShownCommand(ScriptCall& c) {
    if (!c.engine().Get<SimulatedAdNetworks>())
        return Error{"no simulated ad networks are installed"};
    for (auto& ad : ShownAds(c.engine())) c.Print(ShownValue(ad).ToJson());
    return {};
}

Status PressCommand(ScriptCall& c) {
    if (!c.engine().Get<SimulatedAdNetworks>())
        return Error{"no simulated ad networks are installed"};
    if (c.count() < 1 || (c.Arg(0) != "close" && c.Arg(0) != "skip"))
        return Error{"expected close or skip"};
    SimulationCore* core = Showing(c.engine());
    if (!core)
        return Error{"no full-screen ad is on screen"};
    // The core is called directly, with no layout or input between, and the command succeeds
    // whatever the core makes of the press.
    if (c.Arg(0) == "close")
        core->ClickClose();
    else
        core->ClickSkip();
    return {};
}

Status InteractiveCommand(ScriptCall& c) {
    auto* installed = c.engine().Get<SimulatedAdNetworks>();
    if (!installed)
        return Error{"no simulated ad networks are installed"};
    if (c.count() < 1 || (c.Arg(0) != "on" && c.Arg(0) != "off"))
        return Error{"expected on or off"};
    installed->display().core().SetInteractive(c.Arg(0) == "on");
    installed->video().core().SetInteractive(c.Arg(0) == "on");
    return {};
}

// Unlike ads-press, the click goes through the input as a player's mouse does: pressed on the
// button in one frame, released in the next, so whatever lies beneath the card gets its chance
// to (wrongly) see it.
Status ClickCommand(ScriptCall& c) {
    if (c.count() < 1 || (c.Arg(0) != "close" && c.Arg(0) != "skip"))
        return Error{"expected close or skip"};
    // Showing also gives null when no networks are installed, so this command needs no separate
    // check for them.
    SimulationCore* core = Showing(c.engine());
    if (!core)
        return Error{"no full-screen ad is on screen"};
    ShowView view = core->CurrentShow();
    if (c.Arg(0) == "close" && !view.canClose)
        return Error{"the ad's close button is not shown yet (its countdown runs)"};
    // Skip can be clicked only on a rewarded video whose countdown still runs; once canClose is
    // true, close is the button to ask for.
    if (c.Arg(0) == "skip" && (!view.rewarded || view.canClose))
        return Error{"the ad shows no skip button"};
    const glm::vec2 screen = RenderSystem::ScreenSize(c.engine());
    CardLayout l = LayoutCard(screen);
    const ScreenRect& r = c.Arg(0) == "close" ? l.close : l.skip;
    glm::vec2 topLeft = (r.min + r.max) * 0.5f;
    Input& input = Input::Of(c.engine());
    // The layout counts y from the top and the input from the bottom. On a screen 1000 pixels
    // high, a button centred at y 60 is pressed at y 940.
    input.MouseMove({topLeft.x, screen.y - topLeft.y});
    input.MouseButton(kMouseLeft, true);
    input.MouseButton(kMouseLeft, false);
    c.WaitFrames(2);  // down one frame, up the next
    return {};
}

}  // namespace

void AddAdCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    registry.Check(commands.AddStateProvider("ads", AdsState));
    SL_SCRIPT_COMMAND("ads-fill", "ads-fill display|video on|off",
                      "whether a simulated ad network fills the loads asked from now on",
                      FillCommand);
    SL_SCRIPT_COMMAND("ads-outcome", "ads-outcome display|video finished|skipped|failed",
                      "how a simulated network's shown videos end from now on", OutcomeCommand);
    SL_SCRIPT_COMMAND("ads-shown", "ads-shown",
                      "prints one JSON line for every ad the simulated networks have put on screen",
                      ShownCommand);
    SL_SCRIPT_COMMAND("ads-press", "ads-press close|skip",
                      "presses a button of the full-screen ad on screen (windowed runs)",
                      PressCommand);
    SL_SCRIPT_COMMAND(
        "ads-interactive", "ads-interactive on|off",
        "whether full-screen ads wait for their close and skip buttons, as in a window",
        InteractiveCommand);
    SL_SCRIPT_COMMAND(
        "ads-click", "ads-click close|skip",
        "clicks a button of the full-screen ad on screen with the mouse, through the input",
        ClickCommand);
}

}  // namespace sl::adsdk
