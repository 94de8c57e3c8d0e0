#pragma once
// Per-scene lighting and sky: ambient light and the sky material that cameras clearing to the sky
// draw. One RenderSettings component per scene; the most recently enabled one is in force. Game
// code swaps the sky through SetSkyMaterial (which makes a settings object when the scene has
// none).
#include <memory>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/render/Material.h>

namespace sl {

class RenderSettings : public Component {
  public:
    Color ambientColor{0.42f, 0.45f, 0.52f, 1.0f};
    float ambientIntensity = 1.0f;
    std::shared_ptr<Material> skyMaterial;  // null = the built-in sky
    // Distance fog: lit surfaces fade into the sky's horizon colour (or the camera's background
    // colour when it does not clear to the sky) from fogStart metres, at fogDensity per metre
    // (exponential squared).
    bool fog = true;
    float fogStart = 60.0f;
    float fogDensity = 0.0022f;
    // Scales the light before tone mapping.
    float exposure = 1.0f;
    // The sun's shadows reach this far from the camera, m.
    float shadowDistance = 45.0f;

    // The engine's settings in force, or null.
    static RenderSettings* Active(Engine& engine);
    // On the settings in force; with none, on new settings made in the engine.
    static void SetSkyMaterial(Engine& engine, std::shared_ptr<Material> material);
    // The sky the engine draws now (the built-in sky when none is set).
    static std::shared_ptr<Material> SkyMaterial(Engine& engine);
    // ambientColor x ambientIntensity, or the default.
    static Color Ambient(Engine& engine);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sl
