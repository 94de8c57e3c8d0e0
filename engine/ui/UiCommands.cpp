// Script commands that act as the player's taps on the UI.
#include <algorithm>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Object.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>

namespace sl::ui {
namespace {

Result<UiSystem*> System() {
    UiSystem* ui = UiSystem::Active();
    if (!ui)
        return Error{"no UI system runs"};
    return ui;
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

// A path may be quoted when it holds spaces; the driver keeps the quotes.
std::string PathArg(const std::string& word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        return word.substr(1, word.size() - 2);
    return word;
}

void PrintHit(ScriptCall& c, Object* o) {
    c.Print(std::string("{\"clicked\":") + (o ? JsonQuote(o->Path()) : std::string("null")) + "}");
}

}  // namespace

void AddUiCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Global();
    SL_SCRIPT_COMMAND("press", "press PATH",
                      "taps a UI button or toggle as a player would; fails, saying why, when it is "
                      "hidden, locked or "
                      "covered",
                      [](ScriptCall& c) -> Status {
                          if (c.count() < 1)
                              return Error{"an object path is missing"};
                          auto ui = System();
                          if (!ui)
                              return Error{ui.error()};
                          std::string path = PathArg(c.Arg(0));
                          Object* o = c.engine().FindIncludingInactive(path);
                          if (!o)
                              return Error{"no object '" + path + "'"};
                          return ui.value()->PressButton(*o);
                      });

    SL_SCRIPT_COMMAND("tap", "tap X Y",
                      "taps the screen point (pixels from the bottom-left corner)",
                      [](ScriptCall& c) -> Status {
                          auto ui = System();
                          if (!ui)
                              return Error{ui.error()};
                          auto p = Point(c, 0);
                          if (!p)
                              return Error{p.error()};
                          PrintHit(c, ui.value()->Tap(p.value()));
                          return {};
                      });

    SL_SCRIPT_COMMAND("drag", "drag X1 Y1 X2 Y2 [STEPS]",
                      "presses at one point, moves to the other and releases",
                      [](ScriptCall& c) -> Status {
                          auto ui = System();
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
                          PrintHit(c, ui.value()->Drag(from.value(), to.value(), steps));
                          return {};
                      });

    // Where an element is on the screen, for a driver outside the game (a browser test's touches, a
    // bug report): drawable pixels from the bottom-left corner, as of the last layout.
    SL_SCRIPT_COMMAND(
        "screen-rect", "screen-rect PATH",
        "prints where a UI element is on the screen (pixels from the bottom-left corner) and the "
        "screen's size",
        [](ScriptCall& c) -> Status {
            if (c.count() < 1)
                return Error{"an object path is missing"};
            auto ui = System();
            if (!ui)
                return Error{ui.error()};
            std::string path = PathArg(c.Arg(0));
            Object* o = c.engine().FindIncludingInactive(path);
            if (!o)
                return Error{"no object '" + path + "'"};
            const UiRect* rect = o->GetComponent<UiRect>();
            if (!rect)
                return Error{"'" + path + "' has no UiRect"};
            const Rect& r = rect->screenRect();
            const glm::ivec2 screen = ui.value()->screenSize();
            c.Print("{\"screenRect\":" + JsonQuote(path) + ",\"x\":" + std::to_string(r.x) +
                    ",\"y\":" + std::to_string(r.y) + ",\"width\":" + std::to_string(r.width) +
                    ",\"height\":" + std::to_string(r.height) + ",\"screen\":[" +
                    std::to_string(screen.x) + "," + std::to_string(screen.y) + "]}");
            return {};
        });

    // "dump engine" shows what a player could press.
    registry.Check(commands.AddStateProvider("ui", [] {
        Value v = Value::Table{};
        UiSystem* ui = UiSystem::Active();
        if (!ui)
            return v;
        Value::List pressable;
        for (Object* o : ui->PressableControls()) pressable.push_back(o->Path());
        v.Set("pressable", std::move(pressable));
        return v;
    }));
}

}  // namespace sl::ui
