/*
 * Checks how one ads controller stays the only live one while scenes come and go. The fixture
 * gives each test its own engine with three small scenes; the tests load them, ask Instance() for
 * the controller and compare its pointer and settings before and after. A scene loaded with
 * LoadNow() is inspected straight away, while LoadScene() is followed by frames before its effect
 * is read. The last test uses a type that can skip registering itself, so that the search through
 * live components has to give the answer.
 */
#include <gtest/gtest.h>

#include <ads/PersistentSingleton.h>
#include <ads/VideoNetAdsController.h>
#include <engine/core/Log.h>
#include <tests/support/Registration.h>

namespace adstest {
namespace {

// The engine member is written below the constructor but is built before the constructor's body
// runs, so the body can already register scenes on it. Nothing is created here: a scene's objects
// appear when a test loads it.
struct SingletonTest : ::testing::Test {
    SingletonTest() {
        sl::SetLogPrinting(false);
        for (const char* scene : {"First", "Second"}) {
            // The builder runs at load time, long after the loop variable is gone, so it captures
            // the pointer by value; the string literal behind it lives on. For "First" it makes
            // AdsFirst, whose gameId is "First", and PlainFirst.
            engine.scenes().RegisterScene(scene, [scene](sl::Engine& e) {
                auto* o = e.CreateObject(std::string("Ads") + scene);
                o->AddComponent<VideoNetAdsController>()->gameId = scene;
                // A bystander without a controller, which shows that removing a duplicate takes
                // the duplicate's object and not its neighbours.
                e.CreateObject(std::string("Plain") + scene);
            });
        }
        engine.scenes().RegisterScene("Empty", [](sl::Engine& e) { e.CreateObject("Nothing"); });
    }
    sl::Engine engine{sl::test::WithModules()};
};

TEST_F(SingletonTest, TheFirstCopyWinsAndALaterScenesCopyIsRemoved) {
    ASSERT_TRUE(engine.scenes().LoadNow("First").ok());
    auto* first = VideoNetAdsController::Instance(engine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameId, "First");

    engine.scenes().LoadScene("Second");
    engine.RunFrames(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Second");
    EXPECT_EQ(VideoNetAdsController::Instance(engine), first);
    EXPECT_EQ(VideoNetAdsController::Instance(engine)->gameId, "First")
        << "the winner keeps its own settings";
    EXPECT_NE(engine.Find("AdsFirst"), nullptr) << "the winner survived the load";
    EXPECT_EQ(engine.Find("AdsSecond"), nullptr) << "the duplicate's whole object is gone";
    EXPECT_NE(engine.Find("PlainSecond"), nullptr) << "the rest of the new scene is untouched";
    // Counted as well, because Instance() returning the first copy would not reveal a second
    // controller still alive elsewhere.
    EXPECT_EQ(engine.FindComponents<VideoNetAdsController>().size(), 1u);
}

TEST_F(SingletonTest, InstanceMakesOneWhenNoneExistsAndItSurvivesLoads) {
    // This scene holds no controller, so Instance() has nothing to find and must make one.
    ASSERT_TRUE(engine.scenes().LoadNow("Empty").ok());
    auto* made = VideoNetAdsController::Instance(engine);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameId, "") << "only its initial values";
    EXPECT_EQ(made->rewardedVideoPlacementId, "rewardedVideo");
    EXPECT_EQ(VideoNetAdsController::Instance(engine), made) << "made once";

    engine.scenes().LoadScene("Empty");
    engine.RunFrames(2);
    EXPECT_EQ(VideoNetAdsController::Instance(engine), made);
    EXPECT_TRUE(made->object().survivesSceneLoads());
}

TEST_F(SingletonTest, InstanceMadeWhileObjectsAreBeingBuiltStillSurvives) {
    engine.BeginObjectBatch();
    auto* made = VideoNetAdsController::Instance(engine);
    engine.EndObjectBatch();
    ASSERT_NE(made, nullptr);
    engine.scenes().LoadScene("Empty");
    engine.RunFrames(2);
    EXPECT_EQ(VideoNetAdsController::Instance(engine), made);
}

// A component that asks for the controller when it is created, like the main menu's banner.
class AsksAtCreation : public sl::Component {
  public:
    VideoNetAdsController* got = nullptr;
    // The answer is kept as it was at that moment, so the test can later compare it with the
    // controller the scene configured.
    void OnCreate() override { got = VideoNetAdsController::Instance(engine()); }
};

TEST_F(SingletonTest, AnAskerBeforeTheConfiguredCopyInTheSameSceneGetsThatCopy) {
    engine.scenes().RegisterScene("AskFirst", [](sl::Engine& e) {
        // The order matters: the asker comes before the controller, and gameId is assigned after
        // AddComponent() returns. The asker can only hold "configured" if the lookup reaches the
        // scene's own copy and not a new one.
        e.CreateObject("Menu")->AddComponent<AsksAtCreation>();
        e.CreateObject("Ads")->AddComponent<VideoNetAdsController>()->gameId = "configured";
    });
    ASSERT_TRUE(engine.scenes().LoadNow("AskFirst").ok());
    auto* asker = engine.Find("Menu")->GetComponent<AsksAtCreation>();
    ASSERT_NE(asker->got, nullptr);
    EXPECT_EQ(asker->got->gameId, "configured") << "not a blank controller made on the spot";
    engine.RunFrames(1);
    EXPECT_EQ(engine.FindComponents<VideoNetAdsController>().size(), 1u);
    EXPECT_TRUE(asker->got->object().survivesSceneLoads());
}

TEST_F(SingletonTest, ADestroyedInstanceCountsAsNone) {
    ASSERT_TRUE(engine.scenes().LoadNow("First").ok());
    auto* first = VideoNetAdsController::Instance(engine);
    engine.Destroy(&first->object());
    // Pending destruction already counts: the same frame gets a new instance.
    auto* next = VideoNetAdsController::Instance(engine);
    // Only the address of the destroyed controller is compared, and before a frame has run; after
    // that the test uses just the new one.
    EXPECT_NE(next, first);
    engine.RunFrames(1);
    EXPECT_EQ(VideoNetAdsController::Instance(engine), next);
    EXPECT_EQ(engine.FindComponents<VideoNetAdsController>().size(), 1u);
}

// A copy on a switched-off object (or under one) never ran its creation step: it is no live
// instance. Instance() makes a live one that loads, is kept across loads and stays the one.
TEST_F(SingletonTest, ACopyOnASwitchedOffObjectIsNoInstance) {
    engine.scenes().RegisterScene("Hidden", [](sl::Engine& e) {
        sl::Object* off = e.CreateObject("AdsOff");
        // The component is added while its object is still active and the object is switched off
        // afterwards, so the test relies on creation steps waiting until the scene is built.
        // AdsUnder covers the other route: it is created below a parent that is already off.
        off->AddComponent<VideoNetAdsController>()->gameId = "switched off";
        off->SetActive(false);
        sl::Object* parentOff = e.CreateObject("ParentOff");
        parentOff->SetActive(false);
        e.CreateObject("AdsUnder", parentOff)->AddComponent<VideoNetAdsController>()->gameId =
            "under";
    });
    ASSERT_TRUE(engine.scenes().LoadNow("Hidden").ok());
    auto* got = VideoNetAdsController::Instance(engine);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->gameId, "") << "a new live controller, not a switched-off copy";
    EXPECT_TRUE(got->object().activeInHierarchy());
    EXPECT_TRUE(got->created()) << "it ran its creation step";
    EXPECT_TRUE(got->object().survivesSceneLoads());
    engine.scenes().LoadScene("Empty");
    engine.RunFrames(2);
    EXPECT_EQ(VideoNetAdsController::Instance(engine), got) << "kept across the load, not replaced";
}

// A type whose creation step can be switched off, so that live copies exist that never
// registered themselves: the search is what finds them.
class Probe : public PersistentSingleton<Probe> {
  public:
    // Shared by all probes, so it must be set before AddComponent() and put back afterwards.
    static inline bool registerOnCreate = true;
    void OnCreate() override {
        if (registerOnCreate)
            PersistentSingleton<Probe>::OnCreate();
    }
};

TEST_F(SingletonTest, InstanceSearchesTheScenesBeforeMakingOne) {
    Probe::registerOnCreate = false;
    auto* a = engine.CreateObject("A")->AddComponent<Probe>();
    auto* b = engine.CreateObject("B")->AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(engine), a) << "the first live one found";

    // With the first probe gone after one frame, the search must move on to the second. The count
    // of one then proves it was found: a newly made probe would bring the count to two.
    engine.Destroy(&a->object());
    engine.RunFrames(1);
    EXPECT_EQ(Probe::Instance(engine), b) << "a destroyed instance is searched for again";
    EXPECT_EQ(engine.FindComponents<Probe>().size(), 1u) << "found, not made";
    // The flag outlives the test. The checks above are EXPECTs, which do not leave the function on
    // failure, so this line is still reached.
    Probe::registerOnCreate = true;
}

}  // namespace
}  // namespace adstest
