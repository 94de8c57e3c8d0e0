// Driving the real courses as a person would rather than as the autopilot does: holding only the
// throttle, and meeting a wall at an angle. A car must never be pinned against the course.
#include "GamePlayWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <engine/physics/Rigidbody.h>
#include <engine/render/Camera.h>
#include <game/CarRescue.h>
#include <game/CourseBuilder.h>
#include <game/GameAutopilot.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

CourseBuilder& Builder(GamePlayWorld& w) {
    return *w.LevelObject().GetComponent<CourseBuilder>();
}

// Offline, at level `index` (counted from 0) with every level before it completed.
GamePlayWorld::Options AtLevel(int index) {
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", index}, {"LevelsCompleted", index}};
    o.online = false;
    return o;
}

// A world at a level (as AtLevel) driven by the autopilot, and the camera it shows: the car's
// own while that is on, else the chase camera.
struct AutopilotRun {
    explicit AutopilotRun(int level)
        : w(AtLevel(level)),
          autopilotOn(SetGameAutopilot(true)),
          chase(w.Get("ChaseCamera")),
          close(w.Get(w.car().Path() + "/CarCam")) {}
    sl::Object& Shown() const { return close.activeInHierarchy() ? close : chase; }

    GamePlayWorld w;
    bool autopilotOn;
    sl::Object& chase;
    sl::Object& close;
};

// The furthest point of the course's path that the car has come within `reach` m of.
size_t Progress(const std::vector<CoursePathPoint>& path, const glm::vec3& car, size_t sofar,
                float reach = 12.0f) {
    for (size_t k = sofar; k < path.size(); ++k) {
        if (glm::distance(path[k].position, car) < reach)
            sofar = k;
    }
    return sofar;
}

// Levels 3 to 6 (indices 2..5), throttle held and nothing else: the car meets the outside wall of
// every bend and must slide round it, never standing against a wall for 3 s.
class ThrottleOnly : public ::testing::TestWithParam<int> {};

TEST_P(ThrottleOnly, CarScrapesRoundTheBendsAndKeepsMoving) {
    const int level = GetParam();
    GamePlayWorld w(AtLevel(level));
    auto* car = w.car().GetComponent<sl::vehicle::CarController>();
    ASSERT_NE(car, nullptr);
    const auto& path = Builder(w).path();
    // The path point at the end of the course's first bend.
    size_t firstBendEnd = 0;
    for (size_t k = 1; k + 1 < path.size() && firstBendEnd == 0; ++k) {
        glm::vec3 a = path[k].position - path[k - 1].position,
                  b = path[k + 1].position - path[k].position;
        if (glm::length(a) > 1e-3f && glm::length(b) > 1e-3f &&
            glm::dot(glm::normalize(a), glm::normalize(b)) < 0.9999f) {
            while (k + 1 < path.size() &&
                   glm::dot(glm::normalize(path[k].position - path[k - 1].position),
                            glm::normalize(path[k + 1].position - path[k].position)) < 0.9999f)
                ++k;
            firstBendEnd = k;
        }
    }
    ASSERT_GT(firstBendEnd, 0u) << "level " << level << " has a bend";

    double still = 0.0, longestStill = 0.0, t = 0.0;
    size_t reached = 0;
    while (t < 45.0 && w.gm().currentState == GameState::Playing) {
        car->input.throttle = 1.0f;
        w.Simulate(0.1);
        t += 0.1;
        still = std::abs(car->speed()) < 0.5f ? still + 0.1 : 0.0;
        longestStill = std::max(longestStill, still);
        reached = Progress(path, w.car().transform().position(), reached);
    }
    EXPECT_LT(longestStill, 3.0) << "level " << level << ": pinned for " << longestStill << " s";
    EXPECT_EQ(w.Get("Canvas/RescueFade").GetComponent<CarRescue>()->rescues(), 0)
        << "level " << level << ": never needed putting back";
    EXPECT_GE(reached, firstBendEnd) << "level " << level << ": round the first bend";
    EXPECT_NE(w.gm().currentState, GameState::Playing)
        << "level " << level << ": the run ended (finish or a fall), " << t << " s";
}

INSTANTIATE_TEST_SUITE_P(Levels3To6, ThrottleOnly, ::testing::Range(2, 6),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// A car driven into the side wall at an angle slides along it and keeps most of its speed.
TEST(Driving, CarMeetingAWallAtAnAngleSlidesAlongIt) {
    for (float angle : {15.0f, 30.0f}) {
        GamePlayWorld::Options o;
        o.saved = {{"CurrentLevelNum", 0}};
        o.online = false;
        GamePlayWorld w(o);
        sl::Object& car = w.car();
        auto* controller = car.GetComponent<sl::vehicle::CarController>();
        auto* body = car.GetComponent<sl::Rigidbody>();
        ASSERT_TRUE(controller && body);
        const sl::Transform& start = w.gm().LevelsStartPosition[0]->transform();
        const glm::vec3 along = start.forward(), side = start.right();
        const glm::vec3 origin = car.transform().position();
        // Heading right, towards the wall, at 20 m/s, 10 m along the first straight.
        glm::quat turn = glm::angleAxis(glm::radians(-angle), glm::vec3(0, 1, 0));
        car.transform().SetPositionAndRotation(origin + along * 10.0f, start.rotation() * turn);
        w.Frames(1);
        body->SetVelocity(car.transform().forward() * 20.0f);
        float startAlong = glm::dot(car.transform().position() - origin, along);
        for (int i = 0; i < 15; ++i) {
            controller->input.throttle = 0.4f;
            w.Simulate(0.1);
        }
        glm::vec3 v = body->velocity();
        float lateral = glm::dot(car.transform().position() - origin, side);
        EXPECT_GT(glm::dot(v, along), 14.0f)
            << angle << " degrees: keeps most of its speed along the wall";
        EXPECT_GT(glm::dot(car.transform().position() - origin, along) - startAlong, 20.0f)
            << angle << " degrees";
        EXPECT_LT(std::abs(lateral), 7.0f) << angle << " degrees: still on the 14 m track";
        EXPECT_GT(std::abs(lateral), 3.0f) << angle << " degrees: it did reach the wall";
        EXPECT_EQ(w.gm().currentState, GameState::Playing);
    }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Over the big jumps of level 13 with the autopilot, the flight detector switches to the car's
// camera and back on landing, as before; the view never cuts. A cut shows as a jump of the view
// against the car: the two views are 6 m and more apart at speed. Here the view's place against
// the car moves by less than 1 m from one frame to the next (in slow motion the car itself moves
// in uneven steps from frame to frame, which the chase camera smooths), and no frame turns the
// view by more than 4 degrees.
TEST(Driving, CameraBlendsIntoAndOutOfTheFlightView) {
    AutopilotRun run(12);
    ASSERT_TRUE(run.autopilotOn);
    GamePlayWorld& w = run.w;
    glm::vec3 lastOffset = run.Shown().transform().position() - w.car().transform().position();
    glm::quat lastRot = run.Shown().transform().rotation();
    float worstDegrees = 0.0f, worstJump = 0.0f;
    int switches = 0;
    bool wasClose = false;
    for (int frame = 0; frame < 60 * 40 && w.gm().currentState == GameState::Playing; ++frame) {
        w.Frames(1);
        sl::Transform& t = run.Shown().transform();
        glm::vec3 offset = t.position() - w.car().transform().position();
        worstDegrees = std::max(
            worstDegrees,
            glm::degrees(2.0f *
                         std::acos(std::min(std::abs(glm::dot(lastRot, t.rotation())), 1.0f))));
        worstJump = std::max(worstJump, glm::length(offset - lastOffset));
        switches += run.close.activeInHierarchy() != wasClose;
        wasClose = run.close.activeInHierarchy();
        lastOffset = offset;
        lastRot = t.rotation();
    }
    EXPECT_GE(switches, 2) << "the car's camera came on in the air and went off on landing";
    EXPECT_LT(worstDegrees, 4.0f);
    EXPECT_LT(worstJump, 1.0f);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Level 3's right-hand bend (radius 40 m) entered far faster than it is taken (14.7 m/s), the
// throttle held and no steering: the car meets the outside wall at about 30 degrees and scrapes
// round it on its wheels, keeping its speed. The wall's blocks meet every 3 degrees; a car with
// its body a little into one must not catch on the next (that stopped it dead at 29 m/s).
TEST(Driving, CarTooFastForABendScrapesRoundItsOutsideWall) {
    for (float entry : {26.0f, 29.0f, 32.0f, 35.0f}) {
        GamePlayWorld w(AtLevel(2));
        auto* car = w.car().GetComponent<sl::vehicle::CarController>();
        double t = 0.0;
        float slowest = 1e9f, lowestUp = 1.0f;
        bool pushed = false;
        while (t < 9.0 && w.gm().currentState == GameState::Playing) {
            car->input.throttle = 1.0f;
            w.Simulate(1.0 / 60.0);
            t += 1.0 / 60.0;
            if (!pushed && t > 5.0) {  // near the end of the 90 m run-up
                pushed = true;
                car->body()->SetVelocity(w.car().transform().forward() * entry);
            }
            if (t > 5.5) {
                slowest = std::min(slowest, glm::length(car->body()->velocity()));
                lowestUp = std::min(lowestUp, w.car().transform().up().y);
            }
        }
        EXPECT_EQ(w.gm().currentState, GameState::Playing) << entry << " m/s: still on the course";
        EXPECT_GT(slowest, 0.75f * entry)
            << entry << " m/s: keeps most of its speed round the wall";
        EXPECT_GT(lowestUp, 0.7f) << entry << " m/s: on its wheels";
    }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Level 6 with the autopilot, 60 frames a second (against 50 physics steps a second, and fewer
// in its slow motion): through its slow-motion zone and the jump after it. Each frame, where the
// car is in the view shown (viewport units, 0..1 across) and where the view is. A frame shudders
// when its move differs from the move of the frame before by more than 0.1 % of the screen (the
// car in the view) or 2 cm (the view). Drawn from the stepped poses, a third of the frames
// shudder (the car) and one in seven (the view); drawn between the steps, one in fifty does
// (camera switches and blends, landings).
TEST(Driving, TheCarAndTheViewMoveEvenlyThroughSlowMotion) {
    AutopilotRun run(5);
    ASSERT_TRUE(run.autopilotOn);
    GamePlayWorld& w = run.w;
    struct Seen {
        glm::vec2 car;
        glm::vec3 view;
        float timeScale;
        bool close;
    };
    std::vector<Seen> seen;
    int slowFrames = 0;
    for (int frame = 0; frame < 60 * 30 && w.gm().currentState == GameState::Playing; ++frame) {
        w.Frames(1);
        const sl::Camera* camera = run.Shown().GetComponent<sl::Camera>();
        ASSERT_NE(camera, nullptr);
        glm::vec3 v = camera->WorldToViewportPoint(w.car().transform().drawnPosition());
        seen.push_back({{v.x, v.y},
                        run.Shown().transform().position(),
                        w.engine.time().timeScale(),
                        run.close.activeInHierarchy()});
        slowFrames += w.engine.time().timeScale() < 0.99f;
    }
    ASSERT_GT(slowFrames, 10) << "the run went through slow motion";
    int frames = 0, carShudders = 0, viewShudders = 0;
    for (size_t i = 2; i < seen.size(); ++i) {
        const Seen &a = seen[i], &b = seen[i - 1], &c = seen[i - 2];
        if (a.close != b.close || b.close != c.close || a.timeScale != b.timeScale ||
            b.timeScale != c.timeScale)
            continue;  // a camera switch, or the speed of time changed
        ++frames;
        carShudders += glm::length((a.car - b.car) - (b.car - c.car)) > 0.001f;
        viewShudders += glm::length((a.view - b.view) - (b.view - c.view)) > 0.02f;
    }
    ASSERT_GT(frames, 600);
    EXPECT_LT(carShudders, frames / 20) << "of " << frames << " frames";
    EXPECT_LT(viewShudders, frames / 16) << "of " << frames << " frames";
}

}  // namespace
}  // namespace game::test
