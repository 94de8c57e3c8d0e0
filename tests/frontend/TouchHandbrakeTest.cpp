// A touch player's handbrake turn on level 1: a finger held on the HUD's handbrake button, in
// either driving scheme, pulls the same handbrake the keyboard's space does, and the car turns as
// far as with space; the same steering without it turns far less.
#include "FrontendWorld.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include <engine/core/Transform.h>
#include <game/GameManager.h>
#include <game/PlayerSettings.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/CarInput.h>

namespace fetest {
namespace {

using sl::vehicle::ControlMode;

enum class Pull { None, SpaceKey, Finger };

struct Turn {
    float degrees = 0.0f;       // heading change over the turn
    bool heldInTurn = false;    // the car's handbrake at the end of the turn
    bool heldAfterward = true;  // ... and once the finger or key is lifted
};

float Heading(sl::Object& car) {
    const glm::vec3 f = car.transform().forward();
    return std::atan2(f.x, f.z);
}

// Up to speed on the first straight, then full right with the handbrake pulled as `pull` says.
Turn HandbrakeTurn(Pull pull, ControlMode mode, const char* button) {
    // The scheme as the settings panel saves it.
    FrontendWorld w("GamePlay", {{std::string(game::settingkeys::kSaved), 1},
                                 {std::string(game::settingkeys::kControlScheme),
                                  mode == ControlMode::SteeringWheel}});
    w.Frames(3);
    EXPECT_EQ(sl::vehicle::CarControls::mode(w.engine), mode);
    sl::Input& in = sl::Input::Of(w.engine);
    in.DeclareTouchDevice();
    game::GameManager* gm = game::GameManager::instance.get();
    EXPECT_NE(gm, nullptr);
    sl::Object* car = gm ? gm->car() : nullptr;
    EXPECT_NE(car, nullptr);
    auto* controller = car ? car->GetComponent<sl::vehicle::CarController>() : nullptr;
    EXPECT_NE(controller, nullptr);
    if (!controller)
        return {};
    in.KeyDown(sl::Key::Up);
    w.Simulate(2.5);
    in.KeyUp(sl::Key::Up);
    in.KeyDown(sl::Key::Right);
    glm::vec2 finger{0.0f};
    if (pull == Pull::SpaceKey)
        in.KeyDown(sl::Key::Space);
    if (pull == Pull::Finger) {
        // Where a player would put the finger: the button's centre, not covered by anything.
        auto at = w.ui.TapPoint(w.Get(button));
        EXPECT_TRUE(at.ok()) << (at.ok() ? "" : at.error());
        if (at.ok())
            finger = *at;
        in.TouchBegin(4, finger);
    }
    const float before = Heading(*car);
    w.Simulate(0.8);
    Turn t;
    t.degrees =
        glm::degrees(std::abs(std::remainder(Heading(*car) - before, 2.0f * glm::pi<float>())));
    t.heldInTurn = controller->appliedInput().handbrake;
    in.KeyUp(sl::Key::Right);
    in.KeyUp(sl::Key::Space);
    if (pull == Pull::Finger)
        in.TouchEnd(4, finger);
    w.Frames(2);
    t.heldAfterward = controller->appliedInput().handbrake;
    return t;
}

TEST(TouchHandbrake, AFingerOnTheButtonPullsTheHandbrakeAsSpaceDoes) {
    const Turn steered = HandbrakeTurn(Pull::None, ControlMode::TouchButtons, nullptr);
    const Turn keyed = HandbrakeTurn(Pull::SpaceKey, ControlMode::TouchButtons, nullptr);
    EXPECT_FALSE(steered.heldInTurn);
    ASSERT_TRUE(keyed.heldInTurn);
    EXPECT_GT(keyed.degrees, steered.degrees + 15.0f)
        << "the handbrake turns the car tighter than steering alone";
    struct Case {
        ControlMode mode;
        const char* button;
    };
    for (const Case& c :
         {Case{ControlMode::TouchButtons, "Canvas/HUD/Controls/TouchButtons/Handbrake"},
          Case{ControlMode::SteeringWheel, "Canvas/HUD/Controls/Wheel/Handbrake"}}) {
        SCOPED_TRACE(c.button);
        const Turn touched = HandbrakeTurn(Pull::Finger, c.mode, c.button);
        EXPECT_TRUE(touched.heldInTurn) << "held while the finger is down";
        EXPECT_FALSE(touched.heldAfterward) << "let go with the finger";
        EXPECT_NEAR(touched.degrees, keyed.degrees, 1.0f) << "turns as with space";
    }
    EXPECT_FALSE(keyed.heldAfterward);
}

}  // namespace
}  // namespace fetest
