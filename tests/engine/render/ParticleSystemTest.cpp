// Particle simulation in the null backend: emission, limits, forces, stopping, reading and writing
// particles, and the ids that let a caller follow particles while others die.
#include <algorithm>
#include <set>

#include "RenderFixture.h"

#include <engine/render/ParticleSystem.h>

namespace sl::test {
namespace {

// Gives each test a fresh engine and steps the systems by hand through Simulate, so the simulated
// time is exact and no drawing is needed. Only the test of the render system's own stepping runs
// engine frames.
class Particles : public ::testing::Test {
  protected:
    Particles() : world(PlatformBackendKind::Null) {}

    // A system that emits only what a test asks for, with fixed start values. It is set up while
    // its object is inactive, as a scene load would, so that playOnAwake is already off.
    ParticleSystem* Make(const char* name = "Particles", Object* parent = nullptr) {
        Object* o = world.engine.CreateObject(name, parent);
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        // Ten seconds is longer than the time these tests simulate, so a particle count falls only
        // where a test shortens a lifetime, sets one to zero or clears the system.
        ps->main.startLifetime = 10.0f;
        ps->main.startSpeed = 0.0f;
        ps->emission.rateOverTime = 0.0f;
        // With the automatic seed off, random values follow from seed 7, so a test sees the same
        // particles on every run.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 7;
        o->SetActive(true);
        return ps;
    }
    // The time given is the length of one step, not the total: 0.01 with 100 steps simulates one
    // second.
    void Step(ParticleSystem* ps, float seconds, int steps) {
        for (int i = 0; i < steps; ++i) ps->Simulate(seconds);
    }

    RenderWorld world;
};

TEST_F(Particles, RateOverTimeEmitsThatManyASecond) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 30.0f;
    ps->Play();
    // Each step is worth 30 x 0.01 = 0.3 of a particle, so the fraction has to be carried from
    // step to step; dropping it would emit nothing at all.
    Step(ps, 0.01f, 100);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
}

TEST_F(Particles, BurstsEmitAtTheirTimeAndMaxParticlesCaps) {
    ParticleSystem* ps = Make();
    ps->main.maxParticles = 50;
    ps->emission.bursts = {{0.0f, 20, 1, 0.01f}, {0.5f, 100, 1, 0.01f}};
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 20) << "the burst at time 0 fires on the first step";
    ps->Simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 20);
    // The clock goes from 0.4 to 0.6 and passes the burst at 0.5. Of its 100 particles only 30 fit
    // beside the 20 already alive.
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 50) << "the second burst is cut at maxParticles";
}

TEST_F(Particles, BurstCyclesRepeatEachLoop) {
    ParticleSystem* ps = Make();
    ps->main.duration = 1.0f;
    ps->emission.bursts = {{0.0f, 5, 2, 0.25f}};  // at 0 and 0.25 of every cycle
    ps->Play();
    // Stopping at 0.95 s keeps the check clear of the burst that opens the next cycle. Two bursts
    // of 5 give 10, and these outlive the cycle, so the later count of 20 includes them.
    Step(ps, 0.05f, 19);  // 0 .. 0.95 s: the first cycle
    EXPECT_EQ(ps->particleCount(), 10);
    Step(ps, 0.05f, 10);  // into the second cycle: 1.0 and 1.25 fire
    EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(Particles, GravityModifierAcceleratesDownwards) {
    ParticleSystem* ps = Make();
    ps->main.gravityModifier = 0.5f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->shape.enabled = false;
    ps->Emit(1);
    const float dt = 0.001f;
    // Play was never called: stepping still moves particles that were emitted by hand. After one
    // second the speed is 9.81 x 0.5 = 4.905 and the fall is half that, 2.4525. Adding up finite
    // steps is off by about 0.0025, which the position's tolerance allows for.
    Step(ps, dt, 1000);
    const Particle& p = ps->particles().at(0);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.5f, 0.01f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-6f);
}

TEST_F(Particles, StopWithoutClearKeepsParticlesButEmitsNoMore) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 100.0f;
    ps->Play();
    Step(ps, 0.01f, 10);
    int before = ps->particleCount();
    ASSERT_GT(before, 0);
    ps->Stop(true, ParticleStopBehavior::StopEmitting);
    // An explicit stop ends playing at once, even with particles alive. A system that reaches the
    // end of its duration by itself goes on playing until they are gone.
    EXPECT_FALSE(ps->isPlaying());
    Step(ps, 0.01f, 10);
    EXPECT_EQ(ps->particleCount(), before);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, PlayAndStopReachChildrenOnlyWhenAsked) {
    ParticleSystem* parent = Make("Parent");
    ParticleSystem* child = Make("Child", &parent->object());
    for (ParticleSystem* ps : {parent, child}) ps->emission.bursts = {{0.0f, 4, 1, 0.01f}};

    parent->Play(false);
    EXPECT_FALSE(child->isPlaying());
    // The parent is already playing here, yet the call must still be passed on to the child.
    parent->Play(true);
    EXPECT_TRUE(child->isPlaying());
    Step(parent, 0.1f, 1);
    Step(child, 0.1f, 1);
    ASSERT_EQ(child->particleCount(), 4);

    parent->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 4);
    // The parent was stopped by the call before, so this one matters only for the child: a stopped
    // parent must not cut the call short.
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(Particles, GetAndSetParticlesRoundTrip) {
    ParticleSystem* ps = Make();
    ps->main.startColor = {0.2f, 0.4f, 0.6f, 1.0f};
    ps->main.startSize = FloatRange(0.5f, 1.5f);
    ps->Emit(10);
    // Sized for the largest possible count, so the read cannot be cut short. Only the first n
    // entries are filled, which is why n goes along when the buffer is written back.
    std::vector<Particle> buffer(static_cast<size_t>(ps->main.maxParticles));
    int n = ps->GetParticles(buffer);
    ASSERT_EQ(n, 10);
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(buffer[k].startColor, ps->main.startColor);
        EXPECT_GE(buffer[k].size, 0.5f);
        EXPECT_LE(buffer[k].size, 1.5f);
        EXPECT_FLOAT_EQ(buffer[k].remainingLifetime, 10.0f);
        buffer[k].startColor = {1, 0, 0, 1};
        buffer[k].velocity = {0, 0, static_cast<float>(k)};
    }
    ps->SetParticles(buffer.data(), n);
    std::vector<Particle> again(10);
    ASSERT_EQ(ps->GetParticles(again), 10);
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(again[k].startColor, Color(1, 0, 0, 1));
        EXPECT_EQ(again[k].velocity.z, static_cast<float>(k));
        // Writing back an entry that carries the id of a live particle changes that particle and
        // does not make a new one.
        EXPECT_EQ(again[k].id, buffer[k].id);
    }
    // A smaller buffer reads only what fits.
    std::vector<Particle> small(3);
    EXPECT_EQ(ps->GetParticles(small), 3);
}

TEST_F(Particles, IdsStayWithTheirParticlesWhenOthersDie) {
    ParticleSystem* ps = Make();
    ps->Emit(8);
    std::vector<Particle> buffer(8);
    ps->GetParticles(buffer);
    std::set<uint32_t> ids;
    for (const Particle& p : buffer) ids.insert(p.id);
    EXPECT_EQ(ids.size(), 8u) << "ids are distinct";
    EXPECT_EQ(ids.count(0u), 0u) << "0 is never an id";

    // Kill particles 1, 4 and 5 (a lifetime of 0 removes them at once) and mark the rest.
    for (int k : {1, 4, 5}) buffer[k].remainingLifetime = 0.0f;
    // The x position records the original index. Start speed is zero, so it stays exact through
    // the later step and can be compared for equality.
    for (int k = 0; k < 8; ++k) buffer[k].position = {static_cast<float>(k), 0, 0};
    ps->SetParticles(buffer);
    ASSERT_EQ(ps->particleCount(), 5);
    // And one more through its lifetime running out.
    std::vector<Particle> live(8);
    int n = ps->GetParticles(live);
    // The live particles are now 0, 2, 3, 6 and 7, so index 2 holds number 3. Its 0.05 s run out
    // within the 0.1 s step, while the others have almost 10 s left.
    live[2].remainingLifetime = 0.05f;  // the particle marked 3
    ps->SetParticles(live.data(), n);
    ps->Simulate(0.1f);
    ASSERT_EQ(ps->particleCount(), 4);

    // The survivors keep their ids and their order.
    std::vector<int> survivors = {0, 2, 6, 7};
    // Removal has to close the gap in order. Moving the last particle into the gap would give 0,
    // 2, 7, 6 and fail here.
    n = ps->GetParticles(live);
    for (int k = 0; k < n; ++k) {
        int original = survivors[static_cast<size_t>(k)];
        EXPECT_EQ(live[k].id, buffer[original].id);
        EXPECT_EQ(live[k].position.x, static_cast<float>(original));
    }
    // New particles never reuse a live id.
    ps->Emit(20);
    std::set<uint32_t> all;
    for (const Particle& p : ps->particles()) all.insert(p.id);
    EXPECT_EQ(all.size(), ps->particles().size());
}

TEST_F(Particles, SetParticlesGivesNewIdsToFreshParticlesAndHonoursTheLimit) {
    ParticleSystem* ps = Make();
    ps->main.maxParticles = 3;
    std::vector<Particle> fresh(5);
    // A lifetime of zero would have the particles removed at once, and the limit of 3 would not be
    // tested.
    for (auto& p : fresh) p.remainingLifetime = 1.0f;
    ps->SetParticles(fresh);
    ASSERT_EQ(ps->particleCount(), 3);
    for (const Particle& p : ps->particles()) EXPECT_NE(p.id, 0u);
}

TEST_F(Particles, FixedSeedRepeatsAndAutoSeedVaries) {
    // Builds a new system on each call, so two results can agree only through the seed and not
    // through shared state. The seed and shape are set before Play, and the burst at time 0 emits
    // all 16 particles in the single step.
    auto positions = [&](bool autoSeed) {
        ParticleSystem* ps = Make();
        ps->useAutoRandomSeed = autoSeed;
        ps->randomSeed = 1234;
        ps->shape.scale = {4, 4, 4};
        ps->emission.bursts = {{0.0f, 16, 1, 0.01f}};
        ps->Play();
        ps->Simulate(0.01f);
        std::vector<glm::vec3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    auto a = positions(false), b = positions(false);
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a, b);
    // The fixed seed of 1234 is still set on both systems, so they differ only if the automatic
    // seed takes its place.
    EXPECT_NE(positions(true), positions(true));
}

TEST_F(Particles, MeshShapeEmitsOnTheRenderersSurfaceInWorldSpace) {
    Object* target = world.engine.CreateObject("Target");
    target->transform().SetPosition({10, 0, 0});
    target->transform().SetLocalScale({2, 2, 2});
    auto* mr = target->AddComponent<MeshRenderer>();
    mr->mesh = Mesh::Builtin("box");
    // The system is a child of the target and inherits its position and scale. World positions
    // must not have that transform applied a second time: the box's centre would land at x = 10 +
    // 2 x 10 = 30.
    ParticleSystem* ps = Make("Particles", target);
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->shape.shapeType = ParticleShapeType::MeshRenderer;
    ps->shape.meshRenderer = mr;
    ps->Emit(200);
    ASSERT_EQ(ps->particleCount(), 200);
    for (const Particle& p : ps->particles()) {
        glm::vec3 local = glm::abs(p.position - glm::vec3(10, 0, 0));
        // On the surface of a 2 x 2 x 2 box: the largest coordinate is 1.
        EXPECT_NEAR(std::max({local.x, local.y, local.z}), 1.0f, 1e-4f);
    }
}

TEST_F(Particles, LocalParticlesMoveWithTheSystemWorldParticlesStay) {
    ParticleSystem* local = Make("Local");
    ParticleSystem* world_ = Make("World");
    world_->main.simulationSpace = ParticleSimulationSpace::World;
    for (ParticleSystem* ps : {local, world_}) {
        ps->shape.enabled = false;
        ps->Emit(1);
        // The move comes after the emission and no step follows. Both stored positions are
        // unchanged, and the difference comes from simulationToWorld, which carries the local
        // particle along by 5 and leaves the world one at 0.
        ps->transform().SetPosition({5, 0, 0});
    }
    glm::vec3 l =
        glm::vec3(local->simulationToWorld() * glm::vec4(local->particles()[0].position, 1));
    glm::vec3 w =
        glm::vec3(world_->simulationToWorld() * glm::vec4(world_->particles()[0].position, 1));
    EXPECT_NEAR(l.x, 5.0f, 1e-5f);
    EXPECT_NEAR(w.x, 0.0f, 1e-5f);
}

TEST_F(Particles, NoiseMovesParticlesAndScalesWithStrength) {
    auto drift = [&](float strength) {
        ParticleSystem* ps = Make();
        ps->shape.enabled = false;
        ps->noise.enabled = true;
        ps->noise.strength = strength;
        ps->noise.frequency = 0.7f;
        ps->Emit(1);
        // Particles are in local space by default, so moving the system adds nothing to the length
        // measured below. That length is the drift from noise alone, which is why strength 0 can
        // be compared with exactly zero.
        ps->transform().SetPosition({0.3f, 0.2f, 0.1f});
        Step(ps, 0.01f, 10);
        return glm::length(ps->particles()[0].position);
    };
    float weak = drift(1.0f), strong = drift(4.0f);
    EXPECT_GT(weak, 0.0f);
    // The tolerance is a fifth of the strong drift, so this checks rough proportion to strength,
    // not an exact factor of 4.
    EXPECT_NEAR(strong, 4.0f * weak, 0.2f * strong);
    EXPECT_EQ(drift(0.0f), 0.0f);
}

TEST_F(Particles, NonLoopingSystemStopsAfterItsDurationOnceParticlesDie) {
    ParticleSystem* ps = Make();
    ps->main.looping = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 0.2f;
    ps->emission.rateOverTime = 20.0f;
    ps->Play();
    Step(ps, 0.05f, 11);
    EXPECT_NEAR(ps->particleCount(), 3, 1)
        << "at 0.55 s: the particles born from 0.35 s to the end at 0.5 s";
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "playing until the last particle has died";
    // Six more steps reach 0.85 s. The last particle is born by 0.5 s and lives 0.2 s, so all are
    // gone after 0.7 s.
    Step(ps, 0.05f, 6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, RenderSystemStepsEnabledSystemsEveryFrame) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 60.0f;
    ps->Play();
    world.engine.RunFrames(30);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // At 60 a second another 30 frames would bring the count to about 60, so staying near 30 shows
    // that emission has halted.
    ps->SetEnabled(false);
    world.engine.RunFrames(30);
    EXPECT_NEAR(ps->particleCount(), 30, 1) << "a disabled system is not stepped";
}

}  // namespace
}  // namespace sl::test

#include <engine/core/TypeRegistry.h>

namespace sl::test {
namespace {

// Refuses every object and asset lookup. The fields read below hold plain values, so a read that
// tried to resolve a reference would fail the test.
struct NoContext final : FieldContext {
    Result<Object*> ResolveObject(const Value&) override { return Error{"no objects"}; }
    Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
        return Error{"no assets"};
    }
};

TEST_F(Particles, ContentSetsSettingsGroupsByName) {
    ParticleSystem* ps = Make();
    const FieldInfo* mainField =
        Engine::Current().types().Find("ParticleSystem")->FindField("main");
    ASSERT_NE(mainField, nullptr);
    NoContext ctx;
    // Covers the forms a value can take here: a list of two numbers becomes a range's min and max,
    // a string picks an enum value by name, and four numbers make a colour.
    Value::Table main{{"startLifetime", Value::List{1.0, 2.0}},
                      {"maxParticles", 500},
                      {"simulationSpace", "World"},
                      {"startColor", Value::List{1.0, 0.0, 0.0, 0.5}}};
    ASSERT_TRUE(mainField->read(*ps, Value(main), ctx));
    EXPECT_EQ(ps->main.startLifetime.min, 1.0f);
    EXPECT_EQ(ps->main.startLifetime.max, 2.0f);
    EXPECT_EQ(ps->main.maxParticles, 500);
    EXPECT_EQ(ps->main.simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(ps->main.startColor, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(ps->main.startSpeed.min, 0.0f) << "keys not given keep their values";

    // An unknown key is refused and changes nothing.
    Status bad =
        mainField->read(*ps, Value(Value::Table{{"maxParticles", 9}, {"startLifeTime", 3}}), ctx);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("startLifeTime"), std::string::npos);
    EXPECT_NE(bad.error().find("startLifetime"), std::string::npos)
        << "the message lists the known names";
    // The refused table also held a valid maxParticles of 9. The keys must therefore be checked
    // before any value is stored, or a failed read would leave the group half changed.
    EXPECT_EQ(ps->main.maxParticles, 500);

    const FieldInfo* emission =
        Engine::Current().types().Find("ParticleSystem")->FindField("emission");
    Value::Table burst{{"time", 0.0}, {"count", 200}};
    ASSERT_TRUE(
        emission->read(*ps, Value(Value::Table{{"bursts", Value::List{Value(burst)}}}), ctx));
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].count, 200);
    // What is written reads back the same.
    Value written = mainField->write(*ps);
    // Make gives the copy a lifetime of 10, so reading back 2 shows that the written value
    // replaced it.
    ParticleSystem* copy = Make("Copy");
    ASSERT_TRUE(mainField->read(*copy, written, ctx));
    EXPECT_EQ(copy->main.maxParticles, 500);
    EXPECT_EQ(copy->main.startLifetime.max, 2.0f);
}

}  // namespace
}  // namespace sl::test
