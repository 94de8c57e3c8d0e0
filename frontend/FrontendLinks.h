#pragma once
// frontend/: the scenes before play — splash and consent, main menu, level selection and the car
// showroom. Their controllers read and write the saved state at the moment of use, hand over to
// the next scene by name, and ask for ads only through AdsManager. Addresses are settings
// (content/settings/app.toml, table "links"), opened only through sl::Platform::OpenUrl, and every
// value joined into a link is percent-encoded first.
#include <string>
#include <string_view>

namespace sl {
class Engine;
}

// The links of the front-end, built from the "links" table of the engine's app settings.
struct FrontendLinks {
    static std::string PrivacyPolicy(sl::Engine& engine);
    // Ends in "/store/apps/details?id="; the application identifier follows it directly.
    static std::string StoreDetailsPrefix(sl::Engine& engine);
    static std::string StoreAddress(sl::Engine& engine);
    static std::string DeveloperName(sl::Engine& engine);

    // This app's store page: the details prefix followed directly by the identifier.
    static std::string RateUs(sl::Engine& engine, std::string_view applicationIdentifier);
    // The maker's page: the store address, "/store/apps/developer?id=" and the developer name.
    static std::string MoreGames(sl::Engine& engine);
};

// A value for a link's query: unreserved characters (letters, digits, "-._~") as they are, every
// other byte as %XX, so a name with spaces, '&' or '#' cannot change the link's meaning. A package
// name is left unchanged.
std::string EncodeQueryValue(std::string_view value);

// The shared loading-bar rule: progress 0..0.9 fills the bar to 0..1.
float LoadingBarFill(float progress);
