/*
 * Opens a web page when the "url" handler is called, taking the address from the component or from
 * the settings.
 */
#include <effects/breakup/demo/assetUrl.h>

#include <engine/app/Platform.h>
#include <engine/app/Settings.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

// Looked up afresh on each call, so a changed link counts at the next click. The result is empty
// when neither source has an address, which url() checks for.
std::string assetUrl::address() const {
    if (!link.empty())
        return link;
    return sl::Settings::Named(engine(), "breakup").GetString(linkSetting);
}

void assetUrl::url() {
    std::string a = address();
    if (a.empty()) {
        sl::LogWarning("Flurrix: no link to open (set 'link' or '" + linkSetting +
                       "' in settings/breakup.toml)");
        return;
    }
    // OpenUrl refuses anything but http and https and logs why.
    (void)sl::Platform::Of(engine()).OpenUrl(a);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::assetUrl, "assetUrl") {
    SL_FIELD(link);
    SL_FIELD(linkSetting);
    type.Handler("url", &breakup::assetUrl::url);
}
