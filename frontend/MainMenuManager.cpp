/*
 * Runs the main menu: asks for a banner on creation, opens the exit panel from the back key and
 * answers the buttons through handlers registered by name. Play asks for an interstitial, shows
 * the loading panel and starts a coroutine that polls the showroom's load until it is done or has
 * failed. A second, independent component shows and hides a single panel.
 */
#include <frontend/MainMenuManager.h>

#include <ads/AdsManager.h>
#include <engine/app/Platform.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/ui/Image.h>
#include <frontend/FrontendLinks.h>
#include <game/SoundManager.h>

namespace {
void Click(sl::Engine& engine) {
    game::SoundManager::PlaySound(engine, game::SoundManager::Sound::ButtonClick);
}
}  // namespace

void MainMenuManager::OnCreate() {
    AdsManager::ShowAdmobBanner(engine(), sl::adsdk::BannerPosition::Top);
}

// The menu can be reached from a paused game.
void MainMenuManager::OnFirstFrame() {
    engine().time().SetTimeScale(1.0f);
}

void MainMenuManager::OnFrame() {
    // Held, not pressed: the panel is shown and the click plays in every frame the key is down.
    if (sl::Input::Of(engine()).GetKey(sl::Key::Back)) {
        if (exitPanel)
            exitPanel->SetActive(true);
        Click(engine());
    }
}

void MainMenuManager::NoStayInGame() {
    if (exitPanel)
        exitPanel->SetActive(false);
    Click(engine());
}

void MainMenuManager::YesQuitGame() {
    sl::Platform::Of(engine()).Quit();
    Click(engine());
}

// The result of OpenUrl is discarded here and in RateUs, so the menu stays as it is whether or not
// the link opens.
void MainMenuManager::MoreGames() {
    Click(engine());
    (void)sl::Platform::Of(engine()).OpenUrl(FrontendLinks::MoreGames(engine()));
}

void MainMenuManager::RateUs() {
    Click(engine());
    sl::Platform& platform = sl::Platform::Of(engine());
    (void)platform.OpenUrl(FrontendLinks::RateUs(engine(), platform.applicationIdentifier()));
}

void MainMenuManager::Play() {
    Click(engine());
    AdsManager::ShowInterstitial(engine(), InterstitialAdPriority::Admob);
    if (loadingPanel)
        loadingPanel->SetActive(true);
    // The panel is already on when the load starts, so the bar can be seen from its first update.
    StartCoroutine(WaitForSceneLoad());
}

sl::Routine MainMenuManager::WaitForSceneLoad() {
    async_ = engine().scenes().LoadSceneAsync("PlayerSelection");
    while (!async_->isDone() && !async_->failed()) {
        // The image is looked up again in each frame, so a bar that is missing or has gone is
        // skipped while the load carries on.
        if (sl::ui::Image* image =
                loadingBar ? loadingBar->GetComponent<sl::ui::Image>() : nullptr) {
            // The load's progress is not used directly as the fill: 0.9 already shows a full bar.
            image->SetFillAmount(LoadingBarFill(async_->progress()));
        }
        co_await sl::NextFrame();
    }
}

// The panel starts hidden whatever state the scene gives it, until ShowMenu is called.
void UIManager::OnCreate() {
    if (panelMenu)
        panelMenu->SetActive(false);
}

void UIManager::ShowMenu() {
    if (panelMenu)
        panelMenu->SetActive(true);
}

void UIManager::HideMenu() {
    if (panelMenu)
        panelMenu->SetActive(false);
}

SL_REGISTER_COMPONENT(MainMenuManager, "MainMenuManager") {
    SL_FIELD(exitPanel);
    SL_FIELD(loadingPanel);
    SL_FIELD(loadingBar);
    type.Handler("Play", &MainMenuManager::Play);
    type.Handler("RateUs", &MainMenuManager::RateUs);
    type.Handler("MoreGames", &MainMenuManager::MoreGames);
    type.Handler("YesQuitGame", &MainMenuManager::YesQuitGame);
    type.Handler("NoStayInGame", &MainMenuManager::NoStayInGame);
}

SL_REGISTER_COMPONENT(UIManager, "UIManager") {
    SL_FIELD(panelMenu);
    type.Handler("ShowMenu", &UIManager::ShowMenu);
    type.Handler("HideMenu", &UIManager::HideMenu);
}
