#pragma once
// A small world for the ad layer: an engine, both simulated networks with test ids and instant
// loads and shows, the online state under the test's control, and the log captured.
#include <gtest/gtest.h>

#include <string>

#include <engine/app/Platform.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <tests/support/Registration.h>

namespace adstest {

inline sl::adsdk::AdSettings TestAdSettings() {
    sl::adsdk::AdSettings s;
    s.display.appId = "test-app";
    s.display.interstitialUnitId = "test-interstitial";
    s.display.bannerUnitId = "test-banner";
    s.display.rewardedUnitId = "test-rewarded";
    s.display.nativeUnitId = "test-native";
    s.display.simulation.loadSeconds = 0.0;
    s.display.simulation.showSeconds = 0.0;
    s.display.simulation.failureMessage = "No fill";
    s.video.gameId = "test-game";
    s.video.videoPlacements = {"video"};
    s.video.rewardedPlacements = {"rewardedVideo"};
    s.video.promoPlacements = {"promo"};
    s.video.simulation.loadSeconds = 0.0;
    s.video.simulation.showSeconds = 0.0;
    s.houseAd.headline = "Test headline";
    s.houseAd.callToAction = "Test action";
    s.houseAd.advertiser = "Test advertiser";
    return s;
}

inline void SetOnline(sl::Engine& engine, bool online) {
    sl::Platform::Of(engine).SetReachabilityOverride(
        online ? sl::InternetReachability::ViaLocalAreaNetwork
               : sl::InternetReachability::NotReachable);
}

struct AdsWorld {
    explicit AdsWorld(const sl::adsdk::AdSettings& settings = TestAdSettings())
        : networks(engine, settings) {
        sl::SetLogPrinting(false);
        SetOnline(engine, true);
    }

    void Frames(int n = 1) { engine.RunFrames(n); }
    // Runs frames until `done` holds (at most `limit`); true when it did.
    template <class F>
    bool FramesUntil(F done, int limit = 60) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            engine.RunFrame(1.0 / 60.0);
        }
        return done();
    }
    // Counts log lines that start with `prefix`.
    int LinesStartingWith(const std::string& prefix) const {
        int n = 0;
        for (auto& m : log.Messages()) n += m.rfind(prefix, 0) == 0;
        return n;
    }

    sl::adsdk::SimulatedDisplayNetwork& display() { return networks.display(); }
    sl::adsdk::SimulatedVideoNetwork& video() { return networks.video(); }

    sl::LogCapture log;
    sl::Engine engine{sl::test::WithModules()};
    sl::adsdk::SimulatedAdNetworks networks;  // goes before the engine
};

// Adds T to a new active object, as a scene would.
template <class T>
T* Place(sl::Engine& engine, const std::string& name) {
    return engine.CreateObject(name)->AddComponent<T>();
}

}  // namespace adstest
