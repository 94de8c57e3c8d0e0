#include <kit/adsdk/SimulatedAdNetworks.h>

#include <algorithm>
#include <cassert>
#include <cctype>

#include <engine/input/Input.h>
#include <kit/adsdk/AdScreen.h>

namespace sl::adsdk {
SimulatedAdNetworks::SimulatedAdNetworks(Engine& engine, const AdSettings& settings,
                                         SimulatedAdNetworksOptions options)
    : engine_(engine),
      display_(std::make_shared<SimulatedDisplayNetwork>(settings.display, settings.houseAd)),
      video_(std::make_shared<SimulatedVideoNetwork>(settings.video)),
      screen_(std::make_unique<AdScreen>(engine, settings.houseAd)),
      interactive_(options.interactive) {
    assert(!engine.Get<SimulatedAdNetworks>() && "one set of simulated networks per engine");
    engine.Provide<SimulatedAdNetworks>(this);
    display_->core().SetInteractive(options.interactive);
    video_->core().SetInteractive(options.interactive);
    DisplayNetwork::Install(engine_, display_);
    // The card takes every press and its release, a banner those on its strip: nothing beneath
    // them sees either.
    pointerClaimer_ = Input::Of(engine_).AddPointerClaimer(
        [this](glm::vec2 p) { return screen_->Covers(display_->core(), video_->core(), p); });
    VideoNetwork::Install(engine_, video_);
    engine_.AddSystem(this);
}

SimulatedAdNetworks::~SimulatedAdNetworks() {
    CoverGame(false);
    Input::Of(engine_).RemovePointerClaimer(pointerClaimer_);
    engine_.RemoveSystem(this);
    DisplayNetwork::Install(engine_, nullptr);
    VideoNetwork::Install(engine_, nullptr);
    engine_.Provide<SimulatedAdNetworks>(nullptr);
}

void SimulatedAdNetworks::OnFrameBegin() {
    screen_->HandleInput(display_->core(), video_->core());
    double dt = engine_.time().unscaledDeltaTime();
    display_->core().Advance(dt);
    video_->core().Advance(dt);
    CoverGame(display_->core().showing() || video_->core().showing());
}

void SimulatedAdNetworks::CoverGame(bool cover) {
    // A full-screen ad stands in front of the game as another app's screen does on a phone: the
    // game's time stands still and its keys wait, so a race is not run, nor a car driven, unseen.
    // Headless runs end their shows by themselves with nobody watching: their game goes on, so a
    // script's timings do not depend on the ads shown.
    if (!interactive_)
        cover = false;
    if (cover == coveringGame_)
        return;
    coveringGame_ = cover;
    engine_.time().SetSuspended(cover);
    Input::Of(engine_).SetCovered(cover);
}

void SimulatedAdNetworks::OnRender() {
    screen_->Draw(display_->core(), video_->core());
}

Result<AdNetworkId> ParseAdNetworkId(std::string_view word) {
    std::string w(word);
    std::transform(w.begin(), w.end(), w.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (w == "display" || w == "admob")
        return AdNetworkId::Display;
    if (w == "video" || w == "videonet")
        return AdNetworkId::Video;
    return Error{"expected an ad network, display or video, found '" + std::string(word) + "'"};
}

const char* AdNetworkName(AdNetworkId id) {
    return id == AdNetworkId::Display ? "display" : "video";
}

namespace {
Result<SimulationCore*> CoreOf(Engine& engine, AdNetworkId id) {
    auto* installed = engine.Get<SimulatedAdNetworks>();
    if (!installed)
        return Error{"no simulated ad networks are installed"};
    return id == AdNetworkId::Display ? &installed->display().core() : &installed->video().core();
}
}  // namespace

Status SetAdNetworkFill(Engine& engine, AdNetworkId network, bool fill) {
    auto core = CoreOf(engine, network);
    if (!core)
        return Error{core.error()};
    core.value()->SetFill(fill);
    return {};
}

Status SetAdNetworkOutcome(Engine& engine, AdNetworkId network, RewardOutcome outcome) {
    auto core = CoreOf(engine, network);
    if (!core)
        return Error{core.error()};
    core.value()->SetOutcome(outcome);
    return {};
}

std::vector<ShownAd> ShownAds(Engine& engine) {
    auto* installed = engine.Get<SimulatedAdNetworks>();
    if (!installed)
        return {};
    auto all = installed->display().core().Shown();
    auto video = installed->video().core().Shown();
    all.insert(all.end(), video.begin(), video.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const ShownAd& a, const ShownAd& b) { return a.atSeconds < b.atSeconds; });
    return all;
}

}  // namespace sl::adsdk
