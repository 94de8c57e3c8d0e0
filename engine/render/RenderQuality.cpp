#include <engine/render/RenderQuality.h>

namespace sl {

namespace {
RenderQuality gQuality = RenderQuality::High;
}

RenderQuality CurrentRenderQuality() {
    return gQuality;
}
void SetRenderQuality(RenderQuality quality) {
    gQuality = quality;
}

std::optional<RenderQuality> ParseRenderQuality(std::string_view name) {
    if (name == "low")
        return RenderQuality::Low;
    if (name == "high")
        return RenderQuality::High;
    return std::nullopt;
}

}  // namespace sl
