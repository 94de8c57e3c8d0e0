#include <ads/AdsClickSound.h>

namespace {
std::function<void()>& ClickSound() {
    static std::function<void()> play;
    return play;
}
}  // namespace

void SetAdsClickSound(std::function<void()> play) {
    ClickSound() = std::move(play);
}

void PlayAdsClickSound() {
    if (auto& play = ClickSound())
        play();
}
