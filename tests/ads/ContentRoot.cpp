// The ad layer reads content/settings/ads.toml: the tests read the project's own file.
#include <engine/core/Assets.h>

namespace {
[[maybe_unused]] const bool gContentRoot = [] {
    sl::Assets::Shared().SetRoot(STUNTLINE_SOURCE_DIR "/content");
    return true;
}();
}  // namespace
