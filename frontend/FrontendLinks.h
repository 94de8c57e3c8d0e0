#pragma once
// frontend/: the scenes before play — splash and consent, main menu, level selection and the car
// showroom. Their controllers read and write the saved state at the moment of use, hand over to
// the next scene by name, and ask for ads only through AdsManager. Addresses are settings
// (content/settings/app.toml), opened through the platform's safe link opener.
#include <string>

// The links of the front-end, from the "links" table of the app settings.
struct FrontendLinks {
    static std::string PrivacyPolicy();
    // Ends in "/store/apps/details?id="; the application identifier follows it directly.
    static std::string StoreDetailsPrefix();
    static std::string StoreAddress();
    static std::string DeveloperName();
};

// The shared loading-bar rule: progress 0..0.9 fills the bar to 0..1.
float LoadingBarFill(float progress);
