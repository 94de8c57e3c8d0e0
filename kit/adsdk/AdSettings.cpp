#include <kit/adsdk/AdSettings.h>

#include <algorithm>

#include <engine/app/Settings.h>
#include <engine/core/Log.h>

namespace sl::adsdk {

const char* RewardOutcomeName(RewardOutcome outcome) {
    switch (outcome) {
        case RewardOutcome::Finished: return "finished";
        case RewardOutcome::Skipped: return "skipped";
        case RewardOutcome::Failed: return "failed";
    }
    return "finished";
}

Result<RewardOutcome> ParseRewardOutcome(std::string_view word) {
    if (word == "finished") return RewardOutcome::Finished;
    if (word == "skipped") return RewardOutcome::Skipped;
    if (word == "failed") return RewardOutcome::Failed;
    return Error{"expected finished, skipped or failed, found '" + std::string(word) + "'"};
}

bool DisplayNetworkSettings::KnowsUnit(const std::string& id) const {
    if (id.empty()) return false;
    return id == interstitialUnitId || id == bannerUnitId || id == rewardedUnitId || id == nativeUnitId;
}

namespace {

// Reads typed values and collects the first error with its place in the file.
struct Reader {
    const Settings& settings;
    std::string error;

    const Value* At(const std::string& key, bool (Value::*is)() const, const char* kind) {
        const Value* v = settings.Find(key);
        if (!v || v->isNull()) return nullptr;
        if (!(v->*is)()) {
            if (error.empty()) {
                std::string where = v->location.ToString();
                error = (where.empty() ? "" : where + ": ") + "ads setting '" + key + "': expected " + kind +
                        ", found " + v->KindName();
            }
            return nullptr;
        }
        return v;
    }
    void String(const std::string& key, std::string& out) {
        if (auto* v = At(key, &Value::isString, "a string")) out = v->asString();
    }
    void Bool(const std::string& key, bool& out) {
        if (auto* v = At(key, &Value::isBool, "true or false")) out = v->asBool();
    }
    void Seconds(const std::string& key, double& out) {
        if (auto* v = At(key, &Value::isNumber, "a number of seconds")) {
            if (v->asDouble() < 0.0) {
                if (error.empty()) error = "ads setting '" + key + "': seconds may not be negative";
                return;
            }
            out = v->asDouble();
        }
    }
    void Strings(const std::string& key, std::vector<std::string>& out) {
        auto* v = At(key, &Value::isList, "a list of strings");
        if (!v) return;
        std::vector<std::string> items;
        for (const Value& item : v->asList()) {
            if (!item.isString()) {
                if (error.empty()) error = "ads setting '" + key + "': expected a list of strings";
                return;
            }
            items.push_back(item.asString());
        }
        out = std::move(items);
    }
    void Simulation(const std::string& table, SimulationSettings& out) {
        Bool(table + ".fill", out.fill);
        Seconds(table + ".load_seconds", out.loadSeconds);
        String(table + ".failure_message", out.failureMessage);
        Seconds(table + ".show_seconds", out.showSeconds);
        if (auto* v = At(table + ".reward_outcome", &Value::isString, "finished, skipped or failed")) {
            auto outcome = ParseRewardOutcome(v->asString());
            if (outcome) {
                out.rewardOutcome = outcome.value();
            } else if (error.empty()) {
                error = "ads setting '" + table + ".reward_outcome': " + outcome.error();
            }
        }
    }
};

}  // namespace

Result<AdSettings> AdSettings::From(const Settings& settings) {
    AdSettings s;
    Reader r{settings, {}};
    r.String("display.app_id", s.display.appId);
    r.String("display.interstitial_unit", s.display.interstitialUnitId);
    r.String("display.banner_unit", s.display.bannerUnitId);
    r.String("display.rewarded_unit", s.display.rewardedUnitId);
    r.String("display.native_unit", s.display.nativeUnitId);
    r.Simulation("display.simulation", s.display.simulation);
    r.String("video.game_id", s.video.gameId);
    r.Bool("video.test_mode", s.video.testMode);
    r.Strings("video.video_placements", s.video.videoPlacements);
    r.Strings("video.rewarded_placements", s.video.rewardedPlacements);
    r.Strings("video.promo_placements", s.video.promoPlacements);
    r.Simulation("video.simulation", s.video.simulation);
    r.String("house_ad.title", s.houseAd.title);
    r.String("house_ad.headline", s.houseAd.headline);
    r.String("house_ad.call_to_action", s.houseAd.callToAction);
    r.String("house_ad.advertiser", s.houseAd.advertiser);
    if (!r.error.empty()) return Error{r.error};
    return s;
}

const AdSettings& AdSettings::FromContent() {
    static const AdSettings settings = [] {
        auto s = From(Settings::Named("ads"));
        if (s) return s.value();
        LogWarning("ADS: " + s.error() + "; using the built-in defaults");
        return AdSettings{};
    }();
    return settings;
}

}  // namespace sl::adsdk
