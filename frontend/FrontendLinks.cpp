/*
 * Builds the game's outside links from strings in the "app" settings, looked up again on each
 * call, and maps loading progress to a bar's fill. Values that end up in a query are
 * percent-encoded first; the configured prefixes go in unchanged.
 */
#include <frontend/FrontendLinks.h>

#include <algorithm>

#include <engine/app/Settings.h>

namespace {
const sl::Settings& App(sl::Engine& engine) {
    return sl::Settings::Named(engine, "app");
}
}  // namespace

std::string FrontendLinks::PrivacyPolicy(sl::Engine& engine) {
    return App(engine).GetString("links.privacyPolicy");
}
std::string FrontendLinks::StoreDetailsPrefix(sl::Engine& engine) {
    return App(engine).GetString("links.storeDetailsPrefix");
}
std::string FrontendLinks::StoreAddress(sl::Engine& engine) {
    return App(engine).GetString("links.storeAddress");
}
std::string FrontendLinks::DeveloperName(sl::Engine& engine) {
    return App(engine).GetString("links.developerName");
}

std::string FrontendLinks::RateUs(sl::Engine& engine, std::string_view applicationIdentifier) {
    // Nothing is put between the two parts, so the configured prefix must run right up to where
    // the identifier's value begins.
    return StoreDetailsPrefix(engine) + EncodeQueryValue(applicationIdentifier);
}

std::string FrontendLinks::MoreGames(sl::Engine& engine) {
    // The path brings its own leading slash, so a configured address ending in one would give a
    // double slash.
    return StoreAddress(engine) +
           "/store/apps/developer?id=" + EncodeQueryValue(DeveloperName(engine));
}

std::string EncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Where plain char is signed, a byte such as 0xC3 is negative, and the shift below would
        // index before kHex.
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            // High nibble first: a space (0x20) becomes %20, and a multi-byte UTF-8 character gets
            // one escape per byte.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

float LoadingBarFill(float progress) {
    // Progress 0.45 fills half the bar; 0.9 and above fill it whole.
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}
