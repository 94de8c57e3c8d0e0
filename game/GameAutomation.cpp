// The gameplay scene's part of the automation driver's state dump ("dump engine", "expect engine
// game.state == LevelComplete").
#include <engine/automation/ScriptDriver.h>
#include <engine/core/Object.h>
#include <game/GameAutopilot.h>
#include <game/GameManager.h>

namespace game {

namespace {

// Tests the whole chain of parents: a panel that is itself active under an inactive parent counts
// as down, as does an empty handle.
bool Up(const sl::Handle<sl::Object>& panel) {
    const sl::Object* p = panel.get();
    return p && p->activeInHierarchy();
}

// Without a live manager the table holds only scene = false, so a script can expect the other keys
// only once scene is true.
sl::Value PlayState(sl::Engine&) {
    sl::Value::Table t;
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->destroyPending()) {
        t.emplace_back("scene", false);
        return t;
    }
    t.emplace_back("scene", true);
    t.emplace_back("state", GameStateName(gm->currentState));
    t.emplace_back("level", gm->currentLevel);
    t.emplace_back("car", gm->selectedPlayer);
    t.emplace_back("checkPoints", gm->currentCheckPoint);
    t.emplace_back("carVid", gm->carVid);
    t.emplace_back("coinVid", gm->coinVid);
    const std::pair<const char*, const sl::Handle<sl::Object>*> panels[] = {
        {"pause", &gm->pausePanel},
        {"settings", &gm->settingPanel},
        {"levelComplete", &gm->levelCompletePanel},
        {"levelFail", &gm->levelFailPanel},
        {"gameComplete", &gm->gameCompletePanel},
        {"revive", &gm->revivePanel},
        {"exit", &gm->exitPanel},
        {"loading", &gm->loadingPanel},
    };
    // The same facts in two shapes: `flags` has every panel with true or false, `up` only the
    // names of those shown. With the pause and exit panels open, panelsUp is pause, exit, in the
    // order of the array above.
    sl::Value::Table flags;
    sl::Value::List up;
    for (const auto& [name, handle] : panels) {
        bool shown = Up(*handle);
        flags.emplace_back(name, shown);
        if (shown)
            up.emplace_back(name);
    }
    t.emplace_back("panels", std::move(flags));
    t.emplace_back("panelsUp", std::move(up));
    // The key is left out when selectedPlayer names no car, instead of reporting a made-up
    // position.
    if (const sl::Object* car = gm->car()) {
        glm::vec3 p = car->transform().position();
        t.emplace_back("carPosition", sl::Value::List{p.x, p.y, p.z});
    }
    return t;
}

}  // namespace

void AddGameCommands(sl::Registry& registry) {
    sl::ScriptCommands& commands = sl::ScriptCommands::Of(registry);
    registry.Check(commands.AddStateProvider("game", &PlayState));
    SL_SCRIPT_COMMAND(
        "autopilot", "autopilot on|off",
        "the autopilot drives the car along the current level's course (or lets go)",
        [](sl::ScriptCall& c) -> sl::Status {
            // Exactly one argument, spelt in lower case, is accepted, so the comparison with "on"
            // below can treat everything else as off.
            if (c.count() != 1 || (c.Arg(0) != "on" && c.Arg(0) != "off")) {
                return sl::Error{"expected: autopilot on|off"};
            }
            // "off" can fail here too, since it also needs a live manager and a car, though not a
            // course.
            if (!SetGameAutopilot(c.Arg(0) == "on")) {
                return sl::Error{"autopilot: no gameplay scene with a car and a built course"};
            }
            return {};
        });
}

}  // namespace game
