#pragma once
// effects/breakup/demo: the break-up effect's showcase controls. toggleControl steps through a
// list of effect presets and starts, stops and moves the effect; the other components here are
// small scene helpers (particle switchers, sliders for camera, sun and volume, colour buttons,
// rotators and movers, mouse, keyboard and touch camera controls, a frame-rate counter, quit and
// link buttons). Nothing outside demo scenes uses them; each is wired to UI controls in its scene.
//
// toggleControl reads Space (run the effect), Right and Left Arrow (next and previous preset) and,
// for out-in presets, a left click on the ground (run the effect and glide the target there),
// unless `mobile` is set.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include <engine/audio/AudioClip.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/render/Camera.h>
#include <engine/render/Material.h>
#include <engine/ui/Text.h>
#include <engine/ui/Toggle.h>

#include <effects/breakup/TargetAnimation.h>
#include <effects/breakup/flurrix.h>

namespace breakup {

class toggleControl : public sl::Component {
  public:
    // The same names and values as the effect's fading modes.
    enum class FOM {
        none = 0,
        outInstantly = 1,
        outByTransparencyTintColor = 2,
        outByTransparencyColor = 3,
        outByCutoff = 4,
        inInstantly = 5,
        inByTransparencyTintColor = 6,
        inByTransparencyColor = 7,
        inByCutoff = 8,
        outInInstantly = 9,
        outInByTransparencyTintColor = 10,
        outInByTransparencyColor = 11,
        outInByCutoff = 12,
    };

    sl::Handle<flurrix> disperseScript;
    sl::Handle<sl::Camera> mainCamera;
    int count = 0;

    // Presets, one entry each.
    std::vector<sl::Handle<sl::Object>> effects;
    std::vector<float> executionInterval;
    std::vector<float> maxPartilceMultiplier{1.0f};
    std::vector<FOM> fadingMode{FOM::outInstantly};
    std::vector<float> fadingDelay;
    std::vector<float> fadingDuration;
    std::vector<float> outInDuration;
    std::vector<std::shared_ptr<sl::Material>> materialSubstitute;
    std::vector<std::shared_ptr<sl::AudioClip>> audioClip;
    std::vector<std::string> label;

    sl::Handle<sl::ui::Text> toggleText;
    sl::Handle<sl::ui::Toggle> toggleButton;
    sl::Handle<sl::ui::Toggle> animationToggle;

    sl::Handle<TargetAnimation> animator;
    glm::vec3 randPos{0.0f};
    glm::vec3 mousePos{0.0f};
    bool mobile = false;

    void next();
    void prev();
    void onOff();
    void nextPrevAction(int i);
    void FOMConvert(int i);
    sl::Routine outInNewPos(int i);

    // The number of presets (the length of `effects`).
    int presetCount() const { return static_cast<int>(effects.size()); }
    // Whether preset i's mode is in the out-in group (9 to 12) or the in group (5 to 8).
    bool IsOutIn(int i) const;
    bool IsIn(int i) const;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void SetAnimator(bool on);
    bool AnimationToggleOn() const;
    sl::Object* EffectObject() const;

    sl::RoutineId glide_ = 0;
    // The effect's own first two substitutes as the scene set them: what a preset without a
    // substitute of its own puts back, so that a cutoff preset's dissolve material does not stay.
    std::vector<std::shared_ptr<sl::Material>> ownSubstitutes_;
    bool ownSubstitutesTaken_ = false;
};

}  // namespace breakup
