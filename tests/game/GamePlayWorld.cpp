/*
 * Reaches into the loaded level for tests and delivers trigger events by hand. The finish and the
 * fail zone come from the course builder on the current level's object, so they follow
 * currentLevel. Entering a trigger hands the car's collider straight to the trigger's components,
 * with no physics step or overlap needed.
 */
#include "GamePlayWorld.h"

#include <engine/physics/Collider.h>
#include <game/CourseBuilder.h>
#include <game/internal/Kits.h>

namespace game::test {

sl::Component& GamePlayWorld::CarCollider() {
    sl::Collider* c = car().GetComponentInChildren<sl::Collider>(true);
    EXPECT_NE(c, nullptr) << "the car has no collider";
    return *c;
}

void GamePlayWorld::Enter(sl::Object& trigger) {
    sl::Component& collider = CarCollider();
    // Copied first: a trigger may switch itself off while being told.
    std::vector<sl::Component*> targets;
    for (const auto& c : trigger.components()) targets.push_back(c.get());
    // The calls are direct, so each handler has run by the time this returns.
    for (sl::Component* c : targets) c->OnTriggerEntered(collider);
}

sl::Object& GamePlayWorld::Finish() {
    auto* builder = LevelObject().GetComponent<CourseBuilder>();
    EXPECT_NE(builder, nullptr);
    EXPECT_NE(builder->finish(), nullptr);
    return *builder->finish();
}

sl::Object& GamePlayWorld::FailZone() {
    auto* builder = LevelObject().GetComponent<CourseBuilder>();
    EXPECT_NE(builder, nullptr);
    EXPECT_NE(builder->failZone(), nullptr);
    return *builder->failZone();
}

bool GamePlayWorld::CarControlsEnabled() {
    return gamekit::VehicleControllerEnabled(car());
}

}  // namespace game::test
