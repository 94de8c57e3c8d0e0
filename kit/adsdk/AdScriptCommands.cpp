// Script commands for the simulated ad networks: their fill and outcome, and what they showed.
#include <engine/automation/ScriptDriver.h>
#include <kit/adsdk/SimulatedAdNetworks.h>

namespace sl::adsdk {
namespace {

Result<AdNetworkId> NetworkArg(ScriptCall& c) {
    if (c.count() < 1) return Error{"an ad network is missing (display or video)"};
    return ParseAdNetworkId(c.Arg(0));
}

Value ShownValue(const ShownAd& ad) {
    Value::Table t;
    t.emplace_back("network", ad.network);
    t.emplace_back("format", ad.format);
    t.emplace_back("id", ad.id);
    t.emplace_back("at", ad.atSeconds);
    t.emplace_back("result", ad.result);
    return Value(std::move(t));
}

Value AdsState() {
    Value::List shown;
    for (auto& ad : ShownAds()) shown.push_back(ShownValue(ad));
    Value::Table t;
    t.emplace_back("installed", SimulatedAdNetworks::Installed() != nullptr);
    t.emplace_back("shown", Value(std::move(shown)));
    return Value(std::move(t));
}

[[maybe_unused]] const bool gAdsState = [] {
    ScriptCommands::Global().AddStateProvider("ads", AdsState);
    return true;
}();

}  // namespace

SL_SCRIPT_COMMAND("ads-fill", "ads-fill display|video on|off", "whether a simulated ad network fills the loads asked from now on",
                  [](ScriptCall& c) -> Status {
    auto network = NetworkArg(c);
    if (!network) return Error{network.error()};
    if (c.count() < 2 || (c.Arg(1) != "on" && c.Arg(1) != "off")) return Error{"expected on or off"};
    return SetAdNetworkFill(network.value(), c.Arg(1) == "on");
});

SL_SCRIPT_COMMAND("ads-outcome", "ads-outcome display|video finished|skipped|failed",
                  "how a simulated network's shown videos end from now on", [](ScriptCall& c) -> Status {
    auto network = NetworkArg(c);
    if (!network) return Error{network.error()};
    if (c.count() < 2) return Error{"an outcome is missing (finished, skipped or failed)"};
    auto outcome = ParseRewardOutcome(c.Arg(1));
    if (!outcome) return Error{outcome.error()};
    return SetAdNetworkOutcome(network.value(), outcome.value());
});

SL_SCRIPT_COMMAND("ads-shown", "ads-shown", "prints one JSON line for every ad the simulated networks have put on screen",
                  [](ScriptCall& c) -> Status {
    if (!SimulatedAdNetworks::Installed()) return Error{"no simulated ad networks are installed"};
    for (auto& ad : ShownAds()) c.Print(ShownValue(ad).ToJson());
    return {};
});

SL_SCRIPT_COMMAND("ads-press", "ads-press close|skip", "presses a button of the full-screen ad on screen (windowed runs)",
                  [](ScriptCall& c) -> Status {
    auto* installed = SimulatedAdNetworks::Installed();
    if (!installed) return Error{"no simulated ad networks are installed"};
    if (c.count() < 1 || (c.Arg(0) != "close" && c.Arg(0) != "skip")) return Error{"expected close or skip"};
    for (SimulationCore* core : {&installed->display().core(), &installed->video().core()}) {
        if (!core->showing()) continue;
        if (c.Arg(0) == "close") core->ClickClose();
        else core->ClickSkip();
        return {};
    }
    return Error{"no full-screen ad is on screen"};
});

}  // namespace sl::adsdk
