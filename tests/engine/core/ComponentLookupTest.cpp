// GetComponent keeps its last few answers per object: each must still be the answer a search of
// the object's components would give now, through additions, destroys and many types asked.
#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace sl {
namespace {

struct Wheel : Component {};
// Asking for Wheel must find this one too, so adding it can change the answer for two types.
struct FrontWheel : Wheel {};
struct Motor : Component {};
struct Horn : Component {};
struct Lamp : Component {};
struct Seat : Component {};
// A second base that does not start at the component's address.
struct Tunable {
    virtual ~Tunable() = default;
    int setting = 7;
};
// The Tunable part lies at an offset inside the object, so a lookup has to return an adjusted
// pointer and not the component's own address.
struct Gearbox : Component, Tunable {};

struct ComponentLookupTest : ::testing::Test {
    ComponentLookupTest() { SetLogPrinting(false); }
    Engine engine;
};

TEST_F(ComponentLookupTest, AnswersFollowAdditionsAndDestroys) {
    Object* car = engine.CreateObject("car");
    // Asked while the object is empty, so that an answer of none may be kept and must give way
    // once a wheel is added.
    EXPECT_EQ(car->GetComponent<Wheel>(), nullptr);
    auto* front = car->AddComponent<FrontWheel>();
    EXPECT_EQ(car->GetComponent<Wheel>(), front) << "added after an answer of none";
    EXPECT_EQ(car->GetComponent<FrontWheel>(), front);

    auto* rear = car->AddComponent<Wheel>();
    // The newer component is exactly a Wheel, but order decides and not the closer type.
    EXPECT_EQ(car->GetComponent<Wheel>(), front) << "the first in order";
    engine.Destroy(front);
    EXPECT_EQ(car->GetComponent<Wheel>(), rear) << "marked for destroy: passed over at once";
    EXPECT_EQ(car->GetComponent<FrontWheel>(), nullptr);
    engine.RunFrame(1.0 / 60.0);  // freed
    EXPECT_EQ(car->GetComponent<Wheel>(), rear);
    // Added behind rear, so it answers for FrontWheel while Wheel still gives rear.
    auto* again = car->AddComponent<FrontWheel>();
    EXPECT_EQ(car->GetComponent<FrontWheel>(), again);
    EXPECT_EQ(car->GetComponent<Wheel>(), rear);

    Object* wheelOnly = engine.CreateObject("spare", car);
    auto* spare = wheelOnly->AddComponent<Wheel>();
    EXPECT_EQ(wheelOnly->GetComponent<Wheel>(), spare);
    engine.Destroy(car);  // takes the child along
    // No frame has run since the destroy, so both objects are only marked and can still be asked.
    EXPECT_EQ(car->GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(wheelOnly->GetComponent<Wheel>(), nullptr);
}

TEST_F(ComponentLookupTest, ManyTypesAskedInTurnEachGetTheirOwn) {
    Object* car = engine.CreateObject("car");
    auto* wheel = car->AddComponent<Wheel>();
    auto* motor = car->AddComponent<Motor>();
    auto* horn = car->AddComponent<Horn>();
    auto* lamp = car->AddComponent<Lamp>();
    auto* gearbox = car->AddComponent<Gearbox>();
    // Seven types are asked per round; later rounds repeat them after the others may have pushed
    // their kept answers out.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(car->GetComponent<Wheel>(), wheel);
        EXPECT_EQ(car->GetComponent<Motor>(), motor);
        EXPECT_EQ(car->GetComponent<Horn>(), horn);
        EXPECT_EQ(car->GetComponent<Lamp>(), lamp);
        EXPECT_EQ(car->GetComponent<Seat>(), nullptr);
        // Every component matches the base type, so the first one added is the answer.
        EXPECT_EQ(car->GetComponent<Component>(), wheel);
        Tunable* tunable = car->GetComponent<Tunable>();
        // The cast applies the same offset to the known pointer; the check is an assert because
        // the next line reads through the result.
        ASSERT_EQ(tunable, static_cast<Tunable*>(gearbox));
        EXPECT_EQ(tunable->setting, 7);
    }
}

}  // namespace
}  // namespace sl
