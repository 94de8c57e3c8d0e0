/*
 * Keeps one replaceable click callback per engine; playing does nothing while that callback is
 * empty.
 */
#include <ads/AdsClickSound.h>

#include <engine/core/Engine.h>

namespace {
struct ClickSound {
    std::function<void()> play;
};
}  // namespace

void SetAdsClickSound(sl::Engine& engine, std::function<void()> play) {
    engine.GetOrMake<ClickSound>().play = std::move(play);
}

void PlayAdsClickSound(sl::Engine& engine) {
    if (auto& play = engine.GetOrMake<ClickSound>().play)
        play();
}
