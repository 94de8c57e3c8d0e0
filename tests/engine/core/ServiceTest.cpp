// The engine's services: one of each type per engine, lent or owned, gone with the engine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>

namespace sl::test {
namespace {

struct Counter {
    int value = 0;
};

// Writes to a log when it goes, so that the order of destruction shows.
struct Noted {
    Noted(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Noted() { log_.push_back(name_); }
    std::vector<std::string>& log_;
    std::string name_;
};
struct First : Noted {
    using Noted::Noted;
};
struct Second : Noted {
    using Noted::Noted;
};

// A table made from its engine.
struct KnowsItsEngine {
    explicit KnowsItsEngine(Engine& e) : engine(e) {}
    Engine& engine;
};

// Reads a service when its object is destroyed, as a component that saves on the way out does.
class ReadsOnDestroy final : public Component {
  public:
    void OnDestroy() override {
        seen = engine().Get<Counter>() ? engine().Get<Counter>()->value : -1;
    }
    static inline int seen = 0;
};

TEST(EngineServices, LentServiceIsFoundUntilWithdrawn) {
    Engine engine;
    EXPECT_EQ(engine.Get<Counter>(), nullptr) << "nothing until something is lent or made";
    Counter lent;
    engine.Provide(&lent);
    EXPECT_EQ(engine.Get<Counter>(), &lent);
    EXPECT_EQ(&engine.GetOrMake<Counter>(), &lent) << "a lent one is not replaced";
    engine.Provide<Counter>(nullptr);
    EXPECT_EQ(engine.Get<Counter>(), nullptr);
}

TEST(EngineServices, MadeOnceAndOwnedPerEngineSoTheNextEngineStartsClean) {
    {
        Engine engine;
        Counter& made = engine.GetOrMake<Counter>();
        made.value = 5;
        EXPECT_EQ(&engine.GetOrMake<Counter>(), &made) << "made once";
        EXPECT_EQ(engine.GetOrMake<KnowsItsEngine>().engine.seed(), engine.seed());
        EXPECT_EQ(&engine.GetOrMake<KnowsItsEngine>().engine, &engine);
    }
    Engine next;
    EXPECT_EQ(next.Get<Counter>(), nullptr);
    EXPECT_EQ(next.GetOrMake<Counter>().value, 0);
}

TEST(EngineServices, OwnedServicesGoAfterTheObjectsNewestFirst) {
    std::vector<std::string> log;
    ReadsOnDestroy::seen = 0;
    {
        Engine engine;
        engine.GetOrMake<Counter>().value = 7;
        engine.Own(std::make_unique<First>(log, "first"));
        engine.Own(std::make_unique<Second>(log, "second"));
        engine.CreateObject("Saver")->AddComponent<ReadsOnDestroy>();
    }
    EXPECT_EQ(ReadsOnDestroy::seen, 7) << "a component's OnDestroy still finds the services";
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST(EngineServices, OwningAnotherOfATypeReplacesAndDestroysTheFirst) {
    std::vector<std::string> log;
    Engine engine;
    engine.Own(std::make_unique<First>(log, "old"));
    First& now = engine.Own(std::make_unique<First>(log, "new"));
    EXPECT_EQ(log, (std::vector<std::string>{"old"}));
    EXPECT_EQ(engine.Get<First>(), &now);
}

}  // namespace
}  // namespace sl::test
