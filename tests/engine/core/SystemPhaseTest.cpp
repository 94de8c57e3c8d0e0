#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>

namespace sl::test {
namespace {

// Writes "<name>.<hook>" for each hook it gets.
class Probe final : public EngineSystem {
  public:
    Probe(std::string name, SystemPhase phase, std::vector<std::string>& log)
        : name_(std::move(name)), phase_(phase), log_(log) {}
    SystemPhase phase() const override { return phase_; }
    void OnFrameBegin() override { log_.push_back(name_ + ".begin"); }
    void OnPhysicsStep(float) override { log_.push_back(name_ + ".step"); }
    void OnRender() override { log_.push_back(name_ + ".render"); }

  private:
    std::string name_;
    SystemPhase phase_;
    std::vector<std::string>& log_;
};

std::vector<std::string> Hook(const std::vector<std::string>& log, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& l : log) {
        if (l.size() > hook.size() && l.compare(l.size() - hook.size(), hook.size(), hook) == 0) {
            out.push_back(l.substr(0, l.size() - hook.size() - 1));
        }
    }
    return out;
}

// Made in the order a careless app might make them; they run by phase, and within one phase
// in the order they were added.
TEST(SystemPhase, HooksRunInPhaseOrderWhateverTheOrderOfAdding) {
    Engine engine;
    std::vector<std::string> log;
    Probe audio("audio", SystemPhase::Audio, log);
    Probe render("render", SystemPhase::Render, log);
    Probe ui("ui", SystemPhase::Ui, log);
    Probe physics("physics", SystemPhase::Simulation, log);
    Probe script("script", SystemPhase::Automation, log);
    Probe input("input", SystemPhase::Input, log);
    Probe ads("ads", SystemPhase::Ui, log);  // second of its phase
    for (Probe* p : {&audio, &render, &ui, &physics, &script, &input, &ads}) engine.AddSystem(p);

    engine.RunFrame(0.02);  // one physics step (0.02 s)

    const std::vector<std::string> order = {"input",   "script", "ui",   "ads",
                                            "physics", "render", "audio"};
    EXPECT_EQ(Hook(log, "begin"), order);
    EXPECT_EQ(Hook(log, "step"), order);
    EXPECT_EQ(Hook(log, "render"), order);
    for (Probe* p : {&audio, &render, &ui, &physics, &script, &input, &ads}) engine.RemoveSystem(p);
}

// A system added in the middle of a frame (by a component, say) joins when the frame is over,
// in its place; it is not called twice in the hook that added it.
TEST(SystemPhase, ASystemAddedDuringAFrameJoinsAtItsEnd) {
    Engine engine;
    std::vector<std::string> log;
    Probe input("input", SystemPhase::Input, log);
    Probe late("late", SystemPhase::Input, log);
    struct Adder final : EngineSystem {
        Engine& engine;
        EngineSystem& toAdd;
        std::vector<std::string>& log;
        Adder(Engine& e, EngineSystem& s, std::vector<std::string>& l)
            : engine(e), toAdd(s), log(l) {}
        SystemPhase phase() const override { return SystemPhase::Render; }
        void OnFrameBegin() override {
            log.push_back("adder.begin");
            engine.AddSystem(&toAdd);
        }
    } adder(engine, late, log);
    engine.AddSystem(&adder);
    engine.AddSystem(&input);

    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Hook(log, "begin"), (std::vector<std::string>{"input", "adder"}));
    ASSERT_EQ(engine.systems().size(), 3u);
    EXPECT_EQ(engine.systems()[1], &late);  // after the other input system, before the renderer

    log.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Hook(log, "begin"), (std::vector<std::string>{"input", "late", "adder"}));
    for (EngineSystem* s : std::vector<EngineSystem*>{&adder, &input, &late})
        engine.RemoveSystem(s);
}

}  // namespace
}  // namespace sl::test
