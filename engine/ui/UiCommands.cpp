// Script commands that act as the player's taps on the UI.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Object.h>
#include <engine/input/Input.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>

namespace sl::ui {
namespace {

Result<UiSystem*> System(Engine& engine) {
    UiSystem* ui = engine.Get<UiSystem>();
    if (!ui)
        return Error{"no UI system runs"};
    return ui;
}

// What a command on one element acts on: the UI system and the object at the path given first.
struct Target {
    UiSystem* ui = nullptr;
    Object* object = nullptr;
};
Result<Target> UiTarget(ScriptCall& c) {
    auto ui = System(c.engine());
    if (!ui)
        return Error{ui.error()};
    auto found = c.ObjectArg(0);
    if (!found)
        return Error{found.error()};
    return Target{ui.value(), found.value()};
}

Result<glm::vec2> Point(ScriptCall& c, size_t i) {
    auto x = c.Number(i);
    auto y = c.Number(i + 1);
    if (!x)
        return Error{x.error()};
    if (!y)
        return Error{y.error()};
    return glm::vec2(static_cast<float>(x.value()), static_cast<float>(y.value()));
}

void PrintHit(ScriptCall& c, const std::string* clicked) {
    c.Print(std::string("{\"clicked\":") + (clicked ? JsonQuote(*clicked) : std::string("null")) +
            "}");
}

// A script's finger: the pointer a player's would be (a touch on a touch screen, else the left
// mouse button), so that whatever takes a player's press first (an ad above the UI) takes this
// one too.
constexpr int kScriptTouchId = 0x5C417;

void PointerDown(Engine& engine, glm::vec2 p) {
    Input& in = Input::Of(engine);
    if (in.touchSupported()) {
        in.TouchBegin(kScriptTouchId, p);
    } else {
        in.MouseMove(p);
        in.MouseButton(kMouseLeft, true);
    }
}
void PointerMove(Engine& engine, glm::vec2 p) {
    Input& in = Input::Of(engine);
    if (in.touchSupported()) {
        in.TouchMove(kScriptTouchId, p);
    } else {
        in.MouseMove(p);
    }
}
void PointerUp(Engine& engine, glm::vec2 p) {
    Input& in = Input::Of(engine);
    if (in.touchSupported()) {
        in.TouchEnd(kScriptTouchId, p);
    } else {
        in.MouseMove(p);
        in.MouseButton(kMouseLeft, false);
    }
}

// Presses at path[0], moves through the rest one point a frame, releases at the last the frame
// after, all fed to the input as a player's pointer would be. The script goes on once the UI has
// handled the release (the third frame after the last event fed) and `done` is told what that
// release clicked, if anything.
void RunGesture(ScriptCall& c, std::vector<glm::vec2> path,
                std::function<void(ScriptCall&, const std::string*)> done) {
    Engine& engine = c.engine();
    UiSystem* ui = engine.Get<UiSystem>();
    struct Gesture {
        std::vector<glm::vec2> path;
        size_t next = 1;         // the next point to move to
        int framesAfterUp = -1;  // frames since the release was fed; -1 before
        uint64_t clicksBefore = 0;
    };
    auto g = std::make_shared<Gesture>();
    g->path = std::move(path);
    g->clicksBefore = ui ? ui->clickCount() : 0;
    PointerDown(engine, g->path.front());
    if (g->path.size() == 1) {
        PointerUp(engine, g->path.front());
        g->framesAfterUp = 0;
    }
    ScriptDriver* driver = &c.driver();
    const int line = c.line();
    c.WaitUntil(
        [g, driver, line, &engine, done = std::move(done)]() {
            if (g->framesAfterUp < 0) {
                if (g->next < g->path.size()) {
                    PointerMove(engine, g->path[g->next++]);
                } else {
                    PointerUp(engine, g->path.back());
                    g->framesAfterUp = 0;
                }
                return false;
            }
            // The release fed in frame F is read in F + 1, or in F + 2 when its press was fed
            // with it (a press and its release are never read in the same frame).
            if (++g->framesAfterUp < 3)
                return false;
            UiSystem* now = engine.Get<UiSystem>();
            const std::string* clicked =
                now && now->clickCount() != g->clicksBefore ? &now->lastClickedPath() : nullptr;
            ScriptCall report(*driver, {}, line);
            done(report, clicked);
            return true;
        },
        10.0 + static_cast<double>(g->path.size()) / 10.0, "the tap to be handled");
}

Status PressCommand(ScriptCall& c) {
    auto target = UiTarget(c);
    if (!target)
        return Error{target.error()};
    Object* o = target.value().object;
    const std::string path = c.PathArg(0);
    auto point = target.value().ui->TapPoint(*o);
    if (!point)
        return Error{point.error()};
    // A full-screen ad or a banner above the UI takes a player's tap there.
    if (Input::Of(c.engine()).PositionClaimed(point.value()))
        return Error{"'" + path +
                     "' is under an ad, which takes the tap (a script "
                     "waits for a full-screen ad with wait-until engine "
                     "ads.showing == false)"};
    const std::string wanted = o->Path();
    RunGesture(c, {point.value()}, [path, wanted](ScriptCall& done, const std::string* clicked) {
        if (!clicked || *clicked != wanted)
            done.Fail("press " + path + ": the tap clicked " +
                      (clicked ? "'" + *clicked + "'" : std::string("nothing")));
    });
    return {};
}

Status TapCommand(ScriptCall& c) {
    auto ui = System(c.engine());
    if (!ui)
        return Error{ui.error()};
    auto p = Point(c, 0);
    if (!p)
        return Error{p.error()};
    RunGesture(c, {p.value()}, PrintHit);
    return {};
}

Status DragCommand(ScriptCall& c) {
    auto ui = System(c.engine());
    if (!ui)
        return Error{ui.error()};
    auto from = Point(c, 0);
    auto to = Point(c, 2);
    if (!from)
        return Error{from.error()};
    if (!to)
        return Error{to.error()};
    int steps = 8;
    if (c.count() > 4) {
        auto s = c.Integer(4);
        if (!s)
            return Error{s.error()};
        steps = static_cast<int>(std::clamp<int64_t>(s.value(), 0, 1000));
    }
    std::vector<glm::vec2> path{from.value()};
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        path.push_back(from.value() + (to.value() - from.value()) * t);
    }
    RunGesture(c, std::move(path), PrintHit);
    return {};
}

// Where an element is on the screen, for a driver outside the game (a browser test's touches, a
// bug report): drawable pixels from the bottom-left corner, as of the last layout.
Status ScreenRectCommand(ScriptCall& c) {
    auto target = UiTarget(c);
    if (!target)
        return Error{target.error()};
    Object* o = target.value().object;
    const std::string path = c.PathArg(0);
    const UiRect* rect = o->GetComponent<UiRect>();
    if (!rect)
        return Error{"'" + path + "' has no UiRect"};
    const Rect& r = rect->screenRect();
    const glm::ivec2 screen = target.value().ui->screenSize();
    c.Print("{\"screenRect\":" + JsonQuote(path) + ",\"x\":" + std::to_string(r.x) +
            ",\"y\":" + std::to_string(r.y) + ",\"width\":" + std::to_string(r.width) +
            ",\"height\":" + std::to_string(r.height) + ",\"screen\":[" + std::to_string(screen.x) +
            "," + std::to_string(screen.y) + "]}");
    return {};
}

// "dump engine" shows what a player could press.
Value UiState(Engine& engine) {
    Value v = Value::Table{};
    UiSystem* ui = engine.Get<UiSystem>();
    if (!ui)
        return v;
    Value::List pressable;
    for (Object* o : ui->PressableControls()) pressable.push_back(o->Path());
    v.Set("pressable", std::move(pressable));
    return v;
}

}  // namespace

void AddUiCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    SL_SCRIPT_COMMAND("press", "press PATH",
                      "taps a UI button or toggle as a player would, through the input; fails, "
                      "saying why, when it is hidden, locked, covered or under an ad",
                      PressCommand);
    SL_SCRIPT_COMMAND("tap", "tap X Y",
                      "taps the screen point (pixels from the bottom-left corner) through the "
                      "input, as a player's finger; prints what it clicked",
                      TapCommand);
    SL_SCRIPT_COMMAND("drag", "drag X1 Y1 X2 Y2 [STEPS]",
                      "presses at one point, moves to the other (a step a frame) and releases, "
                      "through the input; prints what it clicked",
                      DragCommand);
    SL_SCRIPT_COMMAND(
        "screen-rect", "screen-rect PATH",
        "prints where a UI element is on the screen (pixels from the bottom-left corner) and the "
        "screen's size",
        ScreenRectCommand);
    registry.Check(commands.AddStateProvider("ui", UiState));
}

}  // namespace sl::ui
