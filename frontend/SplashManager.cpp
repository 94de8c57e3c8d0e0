/*
 * Takes the player from the consent question to the main menu. A saved agreement skips the
 * question on the first frame; otherwise the scene stays as built until UserAgree is called. Both
 * ways end in the same coroutine, which fills the bar and then loads the menu.
 */
#include <frontend/SplashManager.h>

#include <engine/app/Platform.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/store/Store.h>
#include <engine/ui/Image.h>
#include <frontend/FrontendLinks.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>

namespace {
void SetActive(const sl::Handle<sl::Object>& o, bool active) {
    if (o)
        o->SetActive(active);
}
}  // namespace

void SplashManager::OnFirstFrame() {
    // Looked up before the consent check, because the wait started later by UserAgree fills the
    // same bar.
    bar = loadingBar ? loadingBar->GetComponent<sl::ui::Image>() : nullptr;
    if (sl::Store::Of(engine()).GetInt(game::savekeys::kUserAgreed) == 1) {
        SetActive(loadingPanel, true);
        SetActive(userConsentPanel, false);
        StartCoroutine(WaitForConsoliLoad(2.5f));
    }
}

void SplashManager::UserAgree() {
    SetActive(userConsentPanel, false);
    SetActive(loadingPanel, true);
    // Saved before the wait: a player who closes the game now is not asked again.
    sl::Store::Of(engine()).SetInt(game::savekeys::kUserAgreed, 1);
    game::SoundManager::PlaySound(engine(), game::SoundManager::Sound::ButtonClick);
    StartCoroutine(WaitForConsoliLoad(5.0f));
}

void SplashManager::PrivacyPolicy() {
    (void)sl::Platform::Of(engine()).OpenUrl(FrontendLinks::PrivacyPolicy(engine()));
}

sl::Routine SplashManager::WaitForConsoliLoad(float time) {
    float localTime = 0.0f;
    // Time is counted in whole seconds, so 2.5 takes three steps (0, 1 and 2 are below it) and
    // adds about 0.5 to the bar, while 5.0 takes five and adds 0.83.
    while (localTime < time) {
        co_await sl::WaitGameSeconds(1.0);
        if (bar)
            bar->SetFillAmount(bar->fillAmount() + 0.166f);
        localTime += 1.0f;
    }
    engine().scenes().LoadScene("MainMenu");
}

SL_REGISTER_COMPONENT(SplashManager, "SplashManager") {
    SL_FIELD(userConsentPanel);
    SL_FIELD(loadingPanel);
    SL_FIELD(loadingBar);
    type.Handler("UserAgree", &SplashManager::UserAgree);
    type.Handler("PrivacyPolicy", &SplashManager::PrivacyPolicy);
}
