// Recorded runs: the file round trip, damaged files refused, a recorded run played back to the
// same finish time to the millisecond, and the best run kept and shown as the ghost car.
#include "GamePlayWorld.h"

#include <filesystem>
#include <fstream>

#include <engine/render/Material.h>
#include <engine/render/MeshRenderer.h>
#include <game/CarModel.h>
#include <game/GameAutopilot.h>
#include <game/GhostRun.h>
#include <game/RaceClock.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

// Builds a run whose values would show lossy storage: the seed needs more than 32 bits, and
// cutting it to 32 would leave 0x90abcdef.
GhostRun SampleRun() {
    GhostRun run;
    run.level = 3;
    run.car = 2;
    run.seed = 0x1234567890abcdefull;
    run.finishMs = 23456;
    run.clockStartStep = 4;
    run.splits = {8000, 15500};
    // The first two steps are equal, and the fourth and fifth differ only in the last flag, so an
    // encoder that merges repeats must still give back seven steps in order.
    const GhostInput steps[] = {{},
                                {},
                                {0.5f, 0.0f, 0.0f, false},
                                {1.0f, -0.25f, 0.0f, false},
                                {1.0f, -0.25f, 0.0f, true},
                                {-1.0f, 0.3333f, 1.0f, false},
                                {0.0f, 0.0f, 0.0f, false}};
    for (const GhostInput& s : steps) run.AddStep(s);
    // Pose times are in milliseconds. From here to the next pose z goes from 3 to 5 over 100 of
    // them.
    run.AddPose({0, {1, 2, 3}, glm::quat(1, 0, 0, 0)});
    run.AddPose({100, {1, 2, 5}, glm::angleAxis(0.5f, glm::vec3(0, 1, 0))});
    return run;
}

TEST(GhostFile, RoundTripKeepsEveryStepAndPose) {
    const GhostRun run = SampleRun();
    auto parsed = GhostRun::Parse(run.Serialize());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->level, 3);
    EXPECT_EQ(parsed->car, 2);
    EXPECT_EQ(parsed->seed, 0x1234567890abcdefull);
    EXPECT_EQ(parsed->finishMs, 23456);
    EXPECT_EQ(parsed->clockStartStep, 4u);
    EXPECT_EQ(parsed->splits, (std::vector<int>{8000, 15500}));
    EXPECT_EQ(parsed->DecodeSteps(), run.DecodeSteps());
    ASSERT_EQ(parsed->DecodeSteps().size(), 7u);
    EXPECT_EQ(parsed->DecodeSteps()[5], (GhostInput{-1.0f, 0.3333f, 1.0f, false}));
    ASSERT_EQ(parsed->poses().size(), 2u);
    GhostPose mid;
    // Halfway between the poses at 0 and 100 ms: 3 + (5 - 3) * 50 / 100 = 4.
    ASSERT_TRUE(parsed->PoseAt(50.0, mid));
    EXPECT_FLOAT_EQ(mid.position.z, 4.0f);
    GhostPose after;
    ASSERT_TRUE(parsed->PoseAt(5000.0, after));
    EXPECT_FLOAT_EQ(after.position.z, 5.0f) << "past the end: the last pose";
}

// Each case pairs one kind of damage with the refusal it must get. Changing byte 0 leaves the
// checksum stale as well, yet the expected message is about the kind of file, so that check has to
// come before the checksum.
TEST(GhostFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = SampleRun().Serialize();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"a flipped byte", [](std::vector<uint8_t>& b) { b[30] ^= 0x40; }, "checksum"},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "checksum"},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "not a ghost file"},
        {"another kind of file", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a ghost file"},
        {"a later version",
         [](std::vector<uint8_t>& b) {
             b[4] = 9;
             // Replaces the checksum, the last four bytes, with one over the changed data, low
             // byte first. With the old one left in, the file could be refused for its checksum
             // and the version would go untested.
             b.resize(b.size() - 4);
             uint32_t c = Crc32(b.data(), b.size());
             for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(c >> (8 * i)));
         },
         "version 9"},
        {"a step count beyond the data",
         [](std::vector<uint8_t>& b) {
             // Turns a count of 7 into 255 while the step data stays as it was. The checksum is
             // then renewed, so only a check of the count against the data can refuse the file.
             b[36] = 0xff;  // low byte of the step count
             b.resize(b.size() - 4);
             uint32_t c = Crc32(b.data(), b.size());
             for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(c >> (8 * i)));
         },
         "damaged"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the damage of one does not carry over into the next.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        auto parsed = GhostRun::Parse(bytes);
        ASSERT_FALSE(parsed.ok()) << c.what;
        // Looks for a part of the message, which leaves the rest of its wording free to change.
        EXPECT_NE(parsed.error().find(c.message), std::string::npos)
            << c.what << ": " << parsed.error();
    }
}

// A folder of its own for the ghost files, removed afterwards.
struct GhostFolder {
    std::filesystem::path path;
    // Has to be constructed before the GamePlayWorld, whose constructor loads the scene and with
    // it the ghost file. The test's name in the path keeps tests from sharing files.
    GhostFolder() {
        path = std::filesystem::temp_directory_path() /
               ("stuntline-ghosts-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that was cut short may have left under the same name. The folder is
        // not created here, so a test that writes a file itself must create it first.
        std::filesystem::remove_all(path);
        ghostfiles::SetFolder(path);
    }
    // Runs after the world is gone, because the tests declare the folder first. The folder setting
    // and the replay are static and would otherwise carry over into the next test.
    ~GhostFolder() {
        ghostfiles::SetFolder({});
        RaceClock::SetReplay(nullptr);
        // With an error code the removal reports a file system failure instead of throwing, which
        // in a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Looks the clock up on every call, since a test may build a second world after the first is gone.
RaceClock& Clock() {
    RaceClock* c = RaceClock::instance.get();
    EXPECT_NE(c, nullptr);
    return *c;
}

// Drives the current level to its end; true when it was completed.
bool RunToTheEnd(GamePlayWorld& w, double seconds = 60.0) {
    // Advances in quarter seconds, at most 240 of them by default, and stops at any state other
    // than Playing, so a failed level returns false without using up the time. The world may run
    // up to 0.25 s past the finish.
    for (double t = 0; t < seconds && w.gm().currentState == GameState::Playing; t += 0.25)
        w.Simulate(0.25);
    return w.gm().currentState == GameState::LevelComplete;
}

// Two worlds share one folder. The first is driven by the autopilot and leaves the best run's
// file; the second starts with a new in-memory store and takes both its inputs and its ghost from
// that file.
TEST(GhostRun, ARecordedRunReplaysToTheSameFinishTimeAndBecomesTheGhost) {
    GhostFolder folder;
    GamePlayWorld::Options o;
    // Both worlds are built from these options, so their engines also start from the same seed.
    o.online = false;
    int recordedMs = 0;
    std::shared_ptr<GhostRun> recorded;
    {
        GamePlayWorld w(o);
        ASSERT_TRUE(SetGameAutopilot(true));
        ASSERT_TRUE(RunToTheEnd(w));
        w.Simulate(6.5);  // the completion keeps the best, then the run is saved
        recordedMs = Clock().timer().elapsedMs();
        ASSERT_GT(recordedMs, 0);
        EXPECT_EQ(w.Saved("Level0BestMs"), recordedMs);
        EXPECT_EQ(Clock().recording().finishMs, recordedMs);
        // A copy, because the first world ends with this block and the step count is compared
        // after it.
        recorded = std::make_shared<GhostRun>(Clock().recording());
    }
    // The best run is in its file.
    auto kept = GhostRun::Load(ghostfiles::BestRunFile(0));
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(kept->finishMs, recordedMs);
    EXPECT_EQ(kept->stepCount(), recorded->stepCount());

    // Played back from the file, with no autopilot and nobody at the controls: the same time.
    RaceClock::SetReplay(std::make_shared<GhostRun>(std::move(kept.value())));
    // The replay is set before this world exists because the constructor already loads the scene
    // and runs three frames.
    GamePlayWorld w(o);
    EXPECT_TRUE(Clock().replaying());
    EXPECT_FALSE(w.car().GetComponent<sl::vehicle::CarController>()->playerInput);
    // The ghost of the best run stands ready and goes with the clock.
    ASSERT_NE(Clock().ghost(), nullptr);
    EXPECT_TRUE(w.Active("GhostCar"));
    const glm::vec3 ghostAtStart = w.Get("GhostCar").transform().position();
    w.Simulate(5.0);
    EXPECT_GT(glm::distance(w.Get("GhostCar").transform().position(), ghostAtStart), 20.0f)
        << "the ghost drives";
    EXPECT_LT(
        glm::distance(w.Get("GhostCar").transform().position(), w.car().transform().position()),
        1.0f)
        << "the same run, in step with the clock";
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.99 allows
    // about 8 degrees.
    EXPECT_GT(glm::dot(w.Get("GhostCar").transform().forward(), w.car().transform().forward()),
              0.99f)
        << "heading the same way";
    ASSERT_TRUE(RunToTheEnd(w));
    w.Frames(2);
    // The first time was read 6.5 s after its run ended and this one two frames after, so they can
    // only match if the clock stands still once the level is complete.
    EXPECT_EQ(Clock().timer().elapsedMs(), recordedMs);
}

TEST(GhostRun, ADamagedGhostFileIsIgnoredWithALogLine) {
    GhostFolder folder;
    // Opening a file for writing creates no folders, so this one has to exist first.
    std::filesystem::create_directories(folder.path);
    {
        std::ofstream out(ghostfiles::BestRunFile(0), std::ios::binary);
        out << "SLGH this is no run";
    }
    GamePlayWorld w;
    EXPECT_EQ(Clock().ghost(), nullptr);
    EXPECT_FALSE(w.Active("GhostCar"));
    EXPECT_TRUE(w.log.Contains("ghost file ignored"));
    EXPECT_TRUE(w.log.Contains("level00.ghost"));
    // Play goes on as without a ghost.
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
}

// The ghost is the model of the car that drove the run (not a stand-in shape), all see-through.
TEST(GhostRun, TheGhostShowsTheModelOfTheCarThatDroveTheRun) {
    GhostFolder folder;
    std::filesystem::create_directories(folder.path);
    // A run made by hand: one step and two poses, 300 m apart over 30 s. It names car 2 while the
    // world races the first car, so a ghost that copied the raced car would show the wrong model.
    GhostRun best;
    best.level = 0;
    best.car = 2;
    best.finishMs = 30000;
    best.AddStep({});
    best.AddPose({0, {0, 1, 0}, glm::quat(1, 0, 0, 0)});
    best.AddPose({30000, {0, 1, 300}, glm::quat(1, 0, 0, 0)});
    ASSERT_TRUE(best.Save(ghostfiles::BestRunFile(0)).ok());

    GamePlayWorld w;  // the first car races against it
    ASSERT_NE(Clock().ghost(), nullptr);
    ASSERT_TRUE(w.Active("GhostCar"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Active("GhostCar/Car" + std::to_string(i)), i == 2) << "model " << i;
    auto* model = w.Get("GhostCar/Car2").GetComponent<CarModel>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->built());
    // The same shape as the third car on the course.
    auto* raced = w.Get("Cars/Car2/Model").GetComponent<CarModel>();
    // The lookup also finds inactive objects, so the third car can be measured while the first one
    // races.
    ASSERT_NE(raced, nullptr);
    EXPECT_FLOAT_EQ(model->length, raced->length);
    EXPECT_FLOAT_EQ(model->cabinHeight, raced->cabinHeight);
    auto parts = w.Get("GhostCar/Car2").GetComponentsInChildren<sl::MeshRenderer>();
    ASSERT_GE(parts.size(), 10u) << "body, glasshouse, lamps, four tyres and rims";
    for (sl::MeshRenderer* part : parts) {
        ASSERT_NE(part->sharedMaterial(), nullptr) << part->object().name();
        EXPECT_EQ(part->sharedMaterial()->shaderName(), "Transparent") << part->object().name();
    }
}

TEST(GhostRun, ASlowerRunKeepsTheBestRunsFile) {
    GhostFolder folder;
    GamePlayWorld::Options o;
    o.online = false;
    // The best time is kept in the store and the ghost in the folder, so this world starts with a
    // best of one second but no file.
    o.saved = {{"Level0BestMs", 1000}};  // a best no run beats
    GamePlayWorld w(o);
    ASSERT_TRUE(SetGameAutopilot(true));
    ASSERT_TRUE(RunToTheEnd(w));
    w.Simulate(6.5);
    EXPECT_EQ(w.Saved("Level0BestMs"), 1000);
    // The folder started out empty, so a missing file shows that the slower run was not saved. The
    // 6.5 s above give a save the time it would need.
    EXPECT_FALSE(std::filesystem::exists(ghostfiles::BestRunFile(0)));
}

}  // namespace
}  // namespace game::test
