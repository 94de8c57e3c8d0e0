/*
 * Turns the ads settings into an AdSettings struct whose members start with their defaults. A
 * Reader looks up each key, overwrites a member only with a value that passes its checks, and
 * collects a message for each bad one. The strict entry point turns the messages into one error;
 * the one for an engine's content logs them, keeps the good values and stores the result with the
 * engine. The outcome words are parsed here for both the settings and the script commands.
 */
#include <kit/adsdk/AdSettings.h>

#include <algorithm>

#include <engine/app/Settings.h>
#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/Log.h>

namespace sl::adsdk {

const char* RewardOutcomeName(RewardOutcome outcome) {
    switch (outcome) {
        case RewardOutcome::Finished:
            return "finished";
        case RewardOutcome::Skipped:
            return "skipped";
        case RewardOutcome::Failed:
            return "failed";
    }
    // Reached only by a value outside the enum; the switch handles every named outcome.
    return "finished";
}

// Matches exactly, including case: "Finished" gives the error, which quotes the word found.
Result<RewardOutcome> ParseRewardOutcome(std::string_view word) {
    if (word == "finished")
        return RewardOutcome::Finished;
    if (word == "skipped")
        return RewardOutcome::Skipped;
    if (word == "failed")
        return RewardOutcome::Failed;
    return Error{"expected finished, skipped or failed, found '" + std::string(word) + "'"};
}

bool DisplayNetworkSettings::KnowsUnit(const std::string& id) const {
    // A unit left out of the settings is an empty string, so without this test an empty id would
    // match it and count as served.
    if (id.empty())
        return false;
    return id == interstitialUnitId || id == bannerUnitId || id == rewardedUnitId ||
           id == nativeUnitId;
}

namespace {

// An ad's load or show never takes longer than this; more is a mistake in the file (an endless
// video, a load that never ends).
constexpr double kMaxAdSeconds = 600.0;

// Reads typed values; a bad value keeps its default and adds a problem with its place in the file,
// so one mistake never throws away the other values (the ids above all).
struct Reader {
    const Settings& settings;
    std::vector<std::string> problems;

    void Problem(const Value& v, const std::string& text) {
        // A value with no location gives an empty string; the message then starts without a stray
        // colon.
        std::string where = v.location.ToString();
        problems.push_back((where.empty() ? "" : where + ": ") + text);
    }

    // Shared lookup for the typed readers; the predicate is a pointer to a Value member such as
    // isString. A missing or null key returns null with no problem, since leaving a value out is
    // allowed; only a wrong kind adds one. On null the caller leaves its out value alone, which is
    // how defaults survive.
    const Value* At(const std::string& key, bool (Value::*is)() const, const char* kind) {
        const Value* v = settings.Find(key);
        if (!v || v->isNull())
            return nullptr;
        if (!(v->*is)()) {
            Problem(*v, "ads setting '" + key + "': expected " + kind + ", found " + v->KindName());
            return nullptr;
        }
        return v;
    }
    void String(const std::string& key, std::string& out) {
        if (auto* v = At(key, &Value::isString, "a string"))
            out = v->asString();
    }
    void Bool(const std::string& key, bool& out) {
        if (auto* v = At(key, &Value::isBool, "true or false"))
            out = v->asBool();
    }
    void Seconds(const std::string& key, double& out) {
        if (auto* v = At(key, &Value::isNumber, "a number of seconds")) {
            const double d = v->asDouble();
            // NaN gets past this comparison and is caught by the next one. Both ends are allowed:
            // 0 and 600 are stored, -1 stops here and 601 below.
            if (d < 0.0) {
                Problem(*v, "ads setting '" + key + "': seconds may not be negative");
                return;
            }
            // NaN and infinity fail this too.
            if (!(d <= kMaxAdSeconds)) {
                Problem(*v, "ads setting '" + key + "': expected seconds from 0 to " +
                                std::to_string(static_cast<int>(kMaxAdSeconds)) + ", found " +
                                sl::detail::FormatNumber(d));
                return;
            }
            out = d;
        }
    }
    void Strings(const std::string& key, std::vector<std::string>& out) {
        auto* v = At(key, &Value::isList, "a list of strings");
        if (!v)
            return;
        // Gathered apart from out, so a wrong item in third place leaves the whole default list
        // rather than the two items before it.
        std::vector<std::string> items;
        for (const Value& item : v->asList()) {
            if (!item.isString()) {
                Problem(item, "ads setting '" + key + "': expected a list of strings");
                return;
            }
            items.push_back(item.asString());
        }
        out = std::move(items);
    }
    // Reads one network's simulation table; for "display.simulation" the first key is
    // "display.simulation.fill".
    void Simulation(const std::string& table, SimulationSettings& out) {
        Bool(table + ".fill", out.fill);
        Seconds(table + ".load_seconds", out.loadSeconds);
        String(table + ".failure_message", out.failureMessage);
        Seconds(table + ".show_seconds", out.showSeconds);
        if (auto* v =
                At(table + ".reward_outcome", &Value::isString, "finished, skipped or failed")) {
            auto outcome = ParseRewardOutcome(v->asString());
            if (outcome) {
                out.rewardOutcome = outcome.value();
            } else {
                Problem(*v, "ads setting '" + table + ".reward_outcome': " + outcome.error());
            }
        }
    }
};

}  // namespace

Result<AdSettings> AdSettings::From(const Settings& settings) {
    std::vector<std::string> problems;
    AdSettings s = FromKeepingGoodValues(settings, problems);
    // One problem is enough to fail, though the good values were read; the error joins all the
    // messages, one a line, so a file can be corrected in one go.
    if (problems.empty())
        return s;
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "\n") + p;
    return Error{all};
}

AdSettings AdSettings::FromKeepingGoodValues(const Settings& settings,
                                             std::vector<std::string>& problems) {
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
    // Appended, so messages the caller already holds stay.
    problems.insert(problems.end(), r.problems.begin(), r.problems.end());
    return s;
}

namespace {
// The ads settings an engine has read.
struct ContentAdSettings {
    // Runs when GetOrMake makes this object for an engine, so the warnings are not repeated on
    // later FromContent calls.
    explicit ContentAdSettings(Engine& engine) {
        std::vector<std::string> problems;
        settings = AdSettings::FromKeepingGoodValues(Settings::Named(engine, "ads"), problems);
        for (const std::string& p : problems)
            LogWarning("ADS: " + p + "; that value keeps its default");
    }
    AdSettings settings;
};
}  // namespace

const AdSettings& AdSettings::FromContent(Engine& engine) {
    return engine.GetOrMake<ContentAdSettings>().settings;
}

}  // namespace sl::adsdk
