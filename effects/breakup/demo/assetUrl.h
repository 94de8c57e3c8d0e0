#pragma once
// Opens a page about the effect in the browser. The address is `link`, or, when that is empty,
// the setting `linkSetting` of content/settings/breakup.toml.
#include <string>

#include <engine/core/Component.h>

namespace breakup {

class assetUrl : public sl::Component {
  public:
    std::string link;
    std::string linkSetting = "links.effectPage";

    // The address url() opens.
    std::string address() const;
    void url();
};

}  // namespace breakup
