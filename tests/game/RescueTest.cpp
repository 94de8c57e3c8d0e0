// A stuck or tipped car is put back on the course for free; a fall is not this.
#include "GamePlayWorld.h"

#include <cmath>

#include <engine/physics/Rigidbody.h>
#include <engine/ui/Image.h>
#include <game/CarRescue.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

CarRescue& Rescue(GamePlayWorld& w) {
    auto* r = w.Get("Canvas/RescueFade").GetComponent<CarRescue>();
    EXPECT_NE(r, nullptr);
    return *r;
}

sl::vehicle::CarController& Controller(GamePlayWorld& w) {
    return *w.car().GetComponent<sl::vehicle::CarController>();
}

// Faces the car back down the start pad at the wall behind the start, throttle held: it drives
// into the wall and stands there.
void DriveIntoTheStartWall(GamePlayWorld& w) {
    const sl::Transform& start =
        w.gm().LevelsStartPosition[static_cast<size_t>(w.gm().currentLevel)]->transform();
    w.car().transform().SetPositionAndRotation(
        start.position() - start.forward() * 8.0f,
        start.rotation() * glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    w.Frames(1);
}

// Runs until the car has been put back (or `seconds` pass), holding `throttle`; true when it was.
bool RunUntilRescued(GamePlayWorld& w, float throttle, double seconds, bool* faded = nullptr) {
    CarRescue& rescue = Rescue(w);
    const int before = rescue.rescues();
    auto* fade = w.Get("Canvas/RescueFade").GetComponent<sl::ui::Image>();
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
        Controller(w).input.throttle = throttle;
        w.Frames(1);
        if (faded && fade && fade->enabled() && fade->color.a > 0.75f)
            *faded = true;
        if (rescue.rescues() > before && !rescue.rescuing())
            return true;
    }
    return false;
}

float HeadingGap(const sl::Transform& a, const sl::Transform& b) {
    glm::vec3 fa = a.forward(), fb = b.forward();
    fa.y = fb.y = 0.0f;
    return glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(fa), glm::normalize(fb)), -1.0f, 1.0f)));
}

struct RescueCase {
    const char* what;
    int checkPoints;  // captured before the trouble
    bool onItsRoof;   // else parked against a wall with the throttle held
};

class Rescued : public ::testing::TestWithParam<RescueCase> {};

TEST_P(Rescued, CarComesBackAtTheLastCheckPointFacingTheCourse) {
    const RescueCase& c = GetParam();
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", 2}, {"LevelsCompleted", 2}};
    o.online = false;
    GamePlayWorld w(o);
    w.CaptureCheckPoints(c.checkPoints);
    const sl::Transform& target = c.checkPoints > 0
                                      ? w.CheckPointChild(c.checkPoints - 1).transform()
                                      : w.gm().LevelsStartPosition[2]->transform();
    double started = w.engine.time().time();
    if (c.onItsRoof) {
        sl::Transform& t = w.car().transform();
        t.SetPositionAndRotation(
            t.position() + t.forward() * 6.0f + glm::vec3(0, 1.2f, 0),
            t.rotation() * glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1)));
    } else {
        DriveIntoTheStartWall(w);
    }
    bool faded = false;
    ASSERT_TRUE(RunUntilRescued(w, c.onItsRoof ? 0.0f : 1.0f, 8.0, &faded)) << c.what;
    double took = w.engine.time().time() - started;
    EXPECT_GT(took, c.onItsRoof ? 2.0 : 3.0) << c.what << ": not before its time";
    EXPECT_LT(took, c.onItsRoof ? 4.5 : 6.5) << c.what;
    EXPECT_TRUE(faded) << c.what << ": behind a fade";
    EXPECT_FALSE(w.Get("Canvas/RescueFade").GetComponent<sl::ui::Image>()->enabled())
        << "and the fade is gone";
    EXPECT_EQ(w.audio.recording()->PlaysOf("sounds/car_reset.wav").size(), 1u)
        << c.what << ": with its sound";
    EXPECT_LT(glm::distance(w.car().transform().position(), target.position()), 2.5f) << c.what;
    EXPECT_LT(HeadingGap(w.car().transform(), target), 10.0f)
        << c.what << ": facing along the course";
    EXPECT_GT(w.car().transform().up().y, 0.95f) << c.what << ": on its wheels";
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
    EXPECT_EQ(w.gm().currentCheckPoint, c.checkPoints) << "the checkpoints passed stay passed";
    // And it drives on from there.
    Controller(w).input.throttle = 1.0f;
    w.Simulate(2.0);
    EXPECT_GT(Controller(w).speed(), 5.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, Rescued,
                         ::testing::Values(RescueCase{"againstAWallAtTheStart", 0, false},
                                           RescueCase{"againstAWallAfterACheckPoint", 1, false},
                                           RescueCase{"onItsRoof", 1, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Standing still without the throttle is the player's choice, not being stuck; and a car that
// fell into a fail zone waits for the revive offer or the fail panel, as before.
TEST(Rescue, NoRescueForAWaitingCarOrACarInAFailZone) {
    {
        GamePlayWorld::Options o;
        o.online = false;
        GamePlayWorld w(o);
        EXPECT_FALSE(RunUntilRescued(w, 0.0f, 6.0)) << "a car waiting at the start";
        DriveIntoTheStartWall(w);
        EXPECT_FALSE(RunUntilRescued(w, 0.0f, 5.0)) << "against a wall, throttle let go";
    }
    for (bool reviveOffered : {true, false}) {
        GamePlayWorld::Options o;
        o.online = reviveOffered;  // a video to offer
        GamePlayWorld w(o);
        w.CaptureCheckPoints(1);
        w.Enter(w.FailZone());
        ASSERT_EQ(w.Active("Canvas/RevivePanel"), reviveOffered);
        // Lying on its roof down there.
        sl::Transform& t = w.car().transform();
        t.SetRotation(t.rotation() * glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1)));
        EXPECT_FALSE(RunUntilRescued(w, 1.0f, 5.0))
            << (reviveOffered ? "revive offered" : "failed");
        EXPECT_EQ(w.Active("Canvas/RevivePanel"), reviveOffered);
        EXPECT_EQ(Rescue(w).rescues(), 0);
    }
}

}  // namespace
}  // namespace game::test
