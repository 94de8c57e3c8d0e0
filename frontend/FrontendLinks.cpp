#include <frontend/FrontendLinks.h>

#include <algorithm>

#include <engine/app/Settings.h>

namespace {
const sl::Settings& App() { return sl::Settings::Named("app"); }
}  // namespace

std::string FrontendLinks::PrivacyPolicy() { return App().GetString("links.privacyPolicy"); }
std::string FrontendLinks::StoreDetailsPrefix() { return App().GetString("links.storeDetailsPrefix"); }
std::string FrontendLinks::StoreAddress() { return App().GetString("links.storeAddress"); }
std::string FrontendLinks::DeveloperName() { return App().GetString("links.developerName"); }

float LoadingBarFill(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }
