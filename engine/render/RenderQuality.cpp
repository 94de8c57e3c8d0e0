#include <engine/render/RenderQuality.h>

#include <engine/core/Engine.h>

namespace sl {

namespace {
// Made when an engine first sets its quality; without it the engine draws at High.
struct ChosenQuality {
    RenderQuality quality = RenderQuality::High;
};
}  // namespace

RenderQuality CurrentRenderQuality(const Engine& engine) {
    const ChosenQuality* chosen = engine.Get<ChosenQuality>();
    return chosen ? chosen->quality : RenderQuality::High;
}
void SetRenderQuality(Engine& engine, RenderQuality quality) {
    engine.GetOrMake<ChosenQuality>().quality = quality;
}

std::optional<RenderQuality> ParseRenderQuality(std::string_view name) {
    if (name == "low")
        return RenderQuality::Low;
    if (name == "high")
        return RenderQuality::High;
    return std::nullopt;
}

}  // namespace sl
