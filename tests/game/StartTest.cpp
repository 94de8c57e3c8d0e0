// Scene start: the saved state decides the level, the car and what the HUD shows.
#include "GamePlayWorld.h"

#include <engine/input/Input.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/Sprite.h>
#include <game/RaceClock.h>
#include <game/SaveKeys.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

TEST(GamePlayStart, FreshInstallPlaysLevelZeroWithCarZeroAtItsMarker) {
    GamePlayWorld w;
    GameManager& gm = w.gm();
    EXPECT_EQ(gm.currentLevel, 0);
    EXPECT_EQ(gm.selectedPlayer, 0);
    EXPECT_EQ(gm.currentState, GameState::Playing);
    // A scale of 1 is normal speed. The pause and exit panel tests further down read 0 from the
    // same clock.
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_TRUE(w.Active("Levels/Level00"));
    // Level names carry two digits, so i = 3 gives "Levels/Level03" and i = 12 gives
    // "Levels/Level12". With level 0 checked above, this covers indices 0 to 14, and a failure
    // prints the index.
    for (int i = 1; i < 15; ++i)
        EXPECT_FALSE(
            w.Get("Levels/Level" + std::string(i < 10 ? "0" : "") + std::to_string(i)).activeSelf())
            << i;
    EXPECT_TRUE(w.Active("Cars/Car0"));
    EXPECT_FALSE(w.Get("Cars/Car1").activeSelf());
    EXPECT_EQ(w.CoinsText(), "0");
    // The sprite is compared with the manager's own soundOn reference, so the check does not
    // depend on a file name.
    EXPECT_EQ(w.SpriteOf("Canvas/HUD/SoundButton"), gm.soundOn.get());
    // No panel is up at the start.
    for (const char* p : {"PausePanel", "SettingPanel", "LevelCompletePanel", "LevelFailPanel",
                          "GameCompletePanel", "RevivePanel", "ExitPanel", "LoadingPanel"}) {
        EXPECT_FALSE(w.Active(std::string("Canvas/") + p)) << p;
    }
}

// The car stands at the level's marker with the marker's rotation (level 2's course faces 74°).
TEST(GamePlayStart, CarTakesTheStartMarkersPose) {
    GamePlayWorld::Options o;
    // Both values differ from what a fresh install picks. A start that ignored the save would show
    // Cars/Car0 on level 0 and fail here.
    o.saved = {{"CurrentLevelNum", 2}, {"SelectedPlayer", 1}};
    GamePlayWorld w(o);
    sl::Object& marker = *w.gm().LevelsStartPosition[2].get();
    sl::Object& car = w.car();
    // The addresses are compared, so the car the world hands out must be that very scene object
    // and not merely one that looks like it.
    EXPECT_EQ(&car, &w.Get("Cars/Car1"));
    EXPECT_TRUE(w.Active("Levels/Level02"));
    glm::vec3 d = car.transform().position() - marker.transform().position();
    // Three frames of physics let it settle a little, straight down.
    EXPECT_LT(std::abs(d.x) + std::abs(d.z), 0.05f);
    EXPECT_LT(std::abs(d.y), 0.5f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. The value is the cosine of half the angle between the two poses: above 0.999 means
    // they differ by less than about 5 degrees.
    float alignment = std::abs(glm::dot(car.transform().rotation(), marker.transform().rotation()));
    EXPECT_GT(alignment, 0.999f);
    // This guards the check above. With an unturned marker, a car that never took over any
    // rotation would also line up with it.
    EXPECT_GT(std::abs(marker.transform().eulerDegrees().y), 1.0f)
        << "the marker should be turned for this test";
}

// One row of the table: what the store holds before the scene starts, and what the start must make
// of it. The what field becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct SavedCase {
    const char* what;
    std::vector<std::pair<std::string, int>> saved;
    int level;
    int carIndex;
    int coins;
    // Compared for equality with the log search, so false also demands that no such line was
    // written.
    bool clampedLine;
};

class SavedStateAtStart : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedStateAtStart, PicksLevelCarAndCounter) {
    const SavedCase& c = GetParam();
    GamePlayWorld::Options o;
    o.saved = c.saved;
    GamePlayWorld w(o);
    EXPECT_EQ(w.gm().currentLevel, c.level);
    EXPECT_EQ(w.gm().selectedPlayer, c.carIndex);
    EXPECT_EQ(w.CoinsText(), std::to_string(c.coins));
    // The lists are indexed with the expected values, not with the manager's own. A wrong
    // currentLevel is then reported by the check above instead of leading to a read outside the
    // list.
    EXPECT_TRUE(w.gm().Levels[static_cast<size_t>(c.level)]->activeSelf());
    EXPECT_TRUE(w.gm().Players[static_cast<size_t>(c.carIndex)]->activeSelf());
    EXPECT_EQ(w.log.Contains("names no"), c.clampedLine);
    // A repaired save names a real level and car from then on.
    EXPECT_EQ(w.Saved("CurrentLevelNum"), c.level);
    EXPECT_EQ(w.Saved("SelectedPlayer"), c.carIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SavedStateAtStart,
    ::testing::Values(
        // The stored choice is played as it stands.
        SavedCase{"chosen",
                  {{"CurrentLevelNum", 9}, {"SelectedPlayer", 3}, {"Coins", 1234}},
                  9,
                  3,
                  1234,
                  false},
        // After the last level's first completion CurrentLevelNum reads 15: the last level is
        // played.
        SavedCase{"pastLast", {{"CurrentLevelNum", 15}}, 14, 0, 0, true},
        // A damaged save: negative or far-out indices are pulled into range.
        SavedCase{"negative", {{"CurrentLevelNum", -3}, {"SelectedPlayer", -1}}, 0, 0, 0, true},
        SavedCase{"farOut", {{"CurrentLevelNum", 400}, {"SelectedPlayer", 99}}, 14, 3, 0, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GamePlayStart, SoundOffInTheStoreShowsTheOffSpriteAndKeepsTheMusicStill) {
    GamePlayWorld::Options o;
    // The stored flag is inverted: 1 means the sound is off, as the checks below show.
    o.saved = {{"Sound", 1}};
    GamePlayWorld w(o);
    EXPECT_EQ(w.SpriteOf("Canvas/HUD/SoundButton"), w.gm().soundOff.get());
    EXPECT_TRUE(GameAssets::isSoundOff);
    EXPECT_EQ(w.Plays("sounds/music_loop.wav"), 0);
    w.Press("Canvas/HUD/PauseButton");
    // The frames give a click sound the chance to be played, without which a count of 0 would
    // prove little.
    w.Frames(2);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 0) << "clicks are muted while sound is off";
}

TEST(GamePlayStart, SoundOnStartsTheMusicLoop) {
    GamePlayWorld w;
    w.Frames(2);
    auto plays = w.audio.recording()->PlaysOf("sounds/music_loop.wav");
    // Exactly one play also rules out a loop started twice. It is an ASSERT because plays[0] is
    // read next.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0]->loop);
    EXPECT_FALSE(plays[0]->stopped());
}

TEST(GamePlayStart, SkyIsOneOfTheFirstThree) {
    // Several seeds are tried because one seed shows only one pick. The seed is printed on failure
    // so that the case can be repeated.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        GamePlayWorld::Options o;
        o.seed = seed;
        GamePlayWorld w(o);
        auto sky = sl::RenderSettings::SkyMaterial(w.engine);
        const auto& list = w.gm().skybox;
        bool known = false;
        // Only entries 0 to 2 count as known. A sky from further down the list would leave the
        // flag false.
        for (size_t i = 0; i < 3; ++i) known = known || list[i] == sky;
        EXPECT_TRUE(known) << "seed " << seed;
    }
}

TEST(GamePlayStart, OfflineAtCreationOnlyLogsNoreachable) {
    GamePlayWorld::Options o;
    o.online = false;
    GamePlayWorld w(o);
    // The message must come once, not once per frame, and the next check shows that the race
    // starts all the same.
    EXPECT_EQ(w.log.Count("Noreachable"), 1);
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
}

TEST(GamePlayStart, BackKeyOpensTheExitPanelOverPauseAndNoCloses) {
    GamePlayWorld w;
    w.Press("Canvas/HUD/PauseButton");
    // The key stays down until KeyUp is called, which the second half of this test depends on.
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Back);
    w.Frames(1);
    EXPECT_TRUE(w.Active("Canvas/ExitPanel"));
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    // The exit panel leaves the state alone, so it still reads Pause from the button pressed
    // before.
    EXPECT_EQ(w.gm().currentState, GameState::Pause);
    // No while the key is still held: it opens again the next frame.
    w.Press("Canvas/ExitPanel/No");
    EXPECT_FALSE(w.Active("Canvas/ExitPanel"));
    w.Frames(1);
    EXPECT_TRUE(w.Active("Canvas/ExitPanel"));
    // The key goes up and a frame passes before No is pressed again. Otherwise the panel would
    // open once more, as it just did.
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Back);
    w.Frames(1);
    w.Press("Canvas/ExitPanel/No");
    w.Frames(2);
    EXPECT_FALSE(w.Active("Canvas/ExitPanel"));
}

// The quit question stands in front of a race that waits for the answer: no clock, no car
// driving on into a gap; No gives the race back as it was.
TEST(GamePlayStart, TheQuitQuestionHoldsTheRaceUntilNo) {
    GamePlayWorld w;
    auto* controller = w.car().GetComponent<sl::vehicle::CarController>();
    ASSERT_NE(controller, nullptr);
    // The car must be driving before the question comes up. A car standing still would pass the
    // position check without being held.
    controller->input.throttle = 1.0f;
    w.Simulate(1.0);
    // A clock that had not started would also stay unchanged, so it has to be running first.
    ASSERT_TRUE(RaceClock::instance.get() && RaceClock::instance->timer().running());
    auto& input = sl::Input::Of(w.engine);
    input.KeyDown(sl::Key::Back);
    w.Frames(1);
    // The key is released before No is pressed later, because a held key opens the panel again.
    input.KeyUp(sl::Key::Back);
    w.Frames(1);
    ASSERT_TRUE(w.Active("Canvas/ExitPanel"));
    const double clockAt = RaceClock::instance->timer().elapsedSeconds();
    const glm::vec3 carAt = w.car().transform().position();
    w.Simulate(2.0);
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    // Exact comparison of doubles is meant here: while the race is held, not even one small step
    // may be added.
    EXPECT_EQ(RaceClock::instance->timer().elapsedSeconds(), clockAt);
    EXPECT_EQ(w.car().transform().position(), carAt);
    // Unlike the pause button, the question keeps the state at Playing. The race is held by the
    // time scale alone.
    EXPECT_EQ(w.gm().currentState, GameState::Playing);

    w.Press("Canvas/ExitPanel/No");
    w.Simulate(1.0);
    EXPECT_FALSE(w.Active("Canvas/ExitPanel"));
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    // Only the second after No may count. If clockAt were 1.0, the clock must now read about 2.0,
    // not the 4.0 it would show had the two held seconds been added.
    EXPECT_NEAR(RaceClock::instance->timer().elapsedSeconds(), clockAt + 1.0, 0.05);
    // The throttle set at the beginning is not set again, so the car moves only if its input
    // outlived the hold.
    EXPECT_GT(glm::distance(w.car().transform().position(), carAt), 3.0f) << "driving again";
}

TEST(GamePlayStart, YesQuitsWithoutWritingTheStore) {
    GamePlayWorld w;
    // The snapshot is taken after the scene has started, so whatever the start itself wrote is
    // already in it and only later writes would show.
    auto before = sl::Store::Of(sl::Engine::Current()).All();
    // The panel is opened directly, without the back key, so that the test covers the Yes button
    // alone.
    w.Get("Canvas/ExitPanel").SetActive(true);
    w.Press("Canvas/ExitPanel/Yes");
    w.Frames(1);
    EXPECT_TRUE(w.engine.quitRequested());
    EXPECT_EQ(sl::Store::Of(sl::Engine::Current()).All(), before);
}

}  // namespace
}  // namespace game::test
