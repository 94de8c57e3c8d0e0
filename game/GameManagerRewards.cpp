// Rewarded videos during play (revive at the last checkpoint, or coins) and the promotion images.
#include <engine/app/Platform.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Sprite.h>
#include <engine/store/Store.h>
#include <engine/ui/Text.h>
#include <game/Coins.h>
#include <game/GameManager.h>
#include <game/RewardLedger.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

namespace game {

namespace {

constexpr int kVideoCoins = 500;

// Through the run's ledger: coins the save refuses are owed and paid once it takes them.
bool PayVideoCoins(sl::Engine& engine) {
    return PayRewardCoins(engine, kVideoCoins);
}

// The ad layer may deliver the completion after this scene has gone; the handle then reads empty.
// A coins video watched to the end pays all the same (the completion runs once, so it pays once),
// as the showroom's does; a revive has no car left to put back.
std::function<void()> CompletionFor(GameManager* manager, bool coinsVideo) {
    sl::Handle<GameManager> handle(manager);
    sl::Engine* engine = &manager->engine();
    return [handle, coinsVideo, engine] {
        if (GameManager* m = handle.get(); m && !m->destroyPending()) {
            m->RewardedVideoCompleted();
        } else if (coinsVideo && !PayVideoCoins(*engine)) {
            sl::LogError("GAME: the video reward could not be saved yet");
        }
    };
}

}  // namespace

// Each request records only its own reward, so a completed video pays the one asked for last.
void GameManager::ShowVideoForCar() {
    carVid = true;
    coinVid = false;
    SoundManager::PlaySound(engine(), SoundManager::Sound::ButtonClick);
    gamekit::ShowRewardedVideoVideoNet(engine(), CompletionFor(this, false));
}

void GameManager::ShowRewardedVideo() {
    coinVid = true;
    carVid = false;
    SoundManager::PlaySound(engine(), SoundManager::Sound::ButtonClick);
    gamekit::ShowRewardedVideoVideoNet(engine(), CompletionFor(this, true));
}

void GameManager::RewardedVideoCompleted() {
    SetCarControllerEnabled(true);
    if (carVid) {
        RestCarToLastCheckPoint();
        Show(revivePanel, false);
        carVid = false;
    } else if (coinVid) {
        if (!PayVideoCoins(engine()))
            sl::LogError("GAME: the video reward could not be saved yet");
        ShowCoins(sl::Store::Of(engine()).GetInt(savekeys::kCoins));
        coinVid = false;
    }
}

void GameManager::CloseRevivePanel() {
    Show(revivePanel, false);
    LevelFailed();
}

bool GameManager::IsRewardedVideoAvailable() {
    if (!sl::Platform::Of(engine()).IsOnline())
        return false;
    if (gamekit::VideoNetRewardedVideoAvailable(engine()))
        return true;
    return gamekit::AdmobRewardedVideoLoaded(engine());
}

void GameManager::OnRewardedVideoLoaded() {
    isVideoAvailable = true;
    Show(videoButton, true);
}

// ---------------------------------------------------------------------------------------------
// Promotion

sl::Routine GameManager::ChangeIconURL() {
    for (;;) {
        co_await sl::WaitGameSeconds(3.5);
        // An empty list has nothing to rotate through.
        if (gamesURL.empty())
            continue;
        if (urlIterator < 0 || static_cast<size_t>(urlIterator) + 1 >= gamesURL.size()) {
            urlIterator = 0;
        } else {
            urlIterator = urlIterator + 1;
        }
        // The lists are content: a shorter picture list leaves the images as they are.
        if (urlIterator < 0 || static_cast<size_t>(urlIterator) >= gamePromotion.size())
            continue;
        const auto& picture = gamePromotion[static_cast<size_t>(urlIterator)];
        SetSprite(promotionImage_LvlFail, picture);
        SetSprite(promotionImage_LvlCom, picture);
    }
}

void GameManager::ClickToOpenURL() {
    SoundManager::PlaySound(engine(), SoundManager::Sound::ButtonClick);
    if (urlIterator < 0 || static_cast<size_t>(urlIterator) >= gamesURL.size())
        return;
    if (sl::Status s =
            sl::Platform::Of(engine()).OpenUrl(gamesURL[static_cast<size_t>(urlIterator)]);
        !s) {
        sl::LogWarning("GAME: promotion link not opened: " + s.error());
    }
}

}  // namespace game
