#pragma once
// How much the renderer and the game's effects spend on looks. High: the sun's shadow map, dust,
// sparks and skid marks. Low, for weak devices: no shadows and no effects beyond what the game
// needs to be read (the finish burst). Each engine has its own, High until set; the game reads it
// from its settings file and may change it at any time (the next frame follows).
#include <optional>
#include <string_view>

namespace sl {

class Engine;

enum class RenderQuality { Low, High };

RenderQuality CurrentRenderQuality(const Engine& engine);
void SetRenderQuality(Engine& engine, RenderQuality quality);
// "low" / "high"; nothing for anything else.
std::optional<RenderQuality> ParseRenderQuality(std::string_view name);

}  // namespace sl
