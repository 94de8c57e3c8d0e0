// Script commands that act as the player's keys and fingers.
#include <engine/automation/ScriptDriver.h>
#include <engine/input/Input.h>

namespace sl {
namespace {

// Reads argument i as a key. Too few arguments and an unrecognised name give separate errors, so a
// caller that gets a value never holds Key::None; even the word "none" is refused, because
// KeyFromName finds no key for it.
Result<Key> KeyArg(ScriptCall& c, size_t i) {
    if (c.count() <= i)
        return Error{"a key name is missing (a, 1, space, escape, left, f1, ...)"};
    Key k = KeyFromName(c.Arg(i));
    if (k == Key::None)
        return Error{"unknown key '" + c.Arg(i) + "'"};
    return k;
}

}  // namespace

void AddInputCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    SL_SCRIPT_COMMAND("key", "key down|up|tap NAME",
                      "presses, releases or taps a key (a tap is held for one frame)",
                      [](ScriptCall& c) -> Status {
                          // The key is checked before the action word, and its success means at
                          // least two arguments exist, so Arg(0) below is present.
                          auto key = KeyArg(c, 1);
                          if (!key)
                              return Error{key.error()};
                          Input& input = Input::Of(c.engine());
                          const std::string& how = c.Arg(0);
                          if (how == "down") {
                              input.KeyDown(key.value());
                          } else if (how == "up") {
                              input.KeyUp(key.value());
                          } else if (how == "tap") {
                              // Both events are queued at once. Input applies them in order and
                              // holds the release back for a frame, so the press is still seen as
                              // held.
                              input.KeyDown(key.value());
                              input.KeyUp(key.value());
                              c.WaitFrames(2);  // down one frame, up the next
                          } else {
                              return Error{"expected down, up or tap"};
                          }
                          return {};
                      });
}

}  // namespace sl
