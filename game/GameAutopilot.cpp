/*
 * Turns the path laid by the current level's CourseBuilder into waypoints and hands them to an
 * autopilot component on the current car.
 */
#include <game/GameAutopilot.h>

#include <engine/core/Object.h>
#include <game/CourseBuilder.h>
#include <game/GameManager.h>
#include <kit/vehicle/Autopilot.h>

namespace game {

bool SetGameAutopilot(bool on) {
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->destroyPending())
        return false;
    sl::Object* car = gm->car();
    if (!car)
        return false;
    auto* pilot = car->GetComponent<sl::vehicle::Autopilot>();
    // Switching off needs no course, and it succeeds even if the car never had an autopilot.
    if (!on) {
        if (pilot)
            pilot->SetEnabled(false);
        return true;
    }
    if (gm->currentLevel < 0 || static_cast<size_t>(gm->currentLevel) >= gm->Levels.size())
        return false;
    sl::Object* level = gm->Levels[static_cast<size_t>(gm->currentLevel)].get();
    auto* builder = level ? level->GetComponent<CourseBuilder>() : nullptr;
    if (!builder || builder->path().size() < 2)
        return false;
    std::vector<sl::vehicle::Waypoint> course;
    const auto& path = builder->path();
    // The path's first point is skipped, so the check for two points guarantees at least one
    // waypoint.
    for (size_t i = 1; i < path.size(); ++i) {
        // 0 would mean the autopilot's cruise speed; the run-off's last point means stop.
        course.push_back({path[i].position, path[i].speed > 0.0f ? path[i].speed : 0.5f});
    }
    // An existing component is reused, so repeated "on" calls do not stack autopilots.
    if (!pilot)
        pilot = car->AddComponent<sl::vehicle::Autopilot>();
    pilot->SetCourse(std::move(course));
    pilot->SetEnabled(true);
    return true;
}

}  // namespace game
