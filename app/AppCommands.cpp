// Script commands for the services the app wires together: the store and reachability.
#include <map>
#include <string>

#include <engine/app/Platform.h>
#include <engine/audio/AudioRecording.h>
#include <engine/audio/AudioSystem.h>
#include <engine/automation/ScriptDriver.h>
#include <engine/render/RenderSystem.h>
#include <engine/store/Store.h>

namespace sl {
namespace {

Value StoreState(Engine& engine) {
    Value v = Value::Table{};
    for (auto& [key, value] : Store::Of(engine).All()) v.Set(key, value);
    return v;
}

const char* ReachabilityName(InternetReachability r) {
    switch (r) {
        case InternetReachability::NotReachable:
            return "offline";
        case InternetReachability::ViaCarrierDataNetwork:
            return "carrier";
        case InternetReachability::ViaLocalAreaNetwork:
            return "lan";
    }
    return "?";
}

// The recording audio backend's plays, or an error naming why there are none to read.
Result<const AudioRecording*> Recording(Engine& engine) {
    AudioSystem* audio = engine.Get<AudioSystem>();
    if (!audio || !audio->recording())
        return Error{"no recording audio backend runs (headless runs have one)"};
    return static_cast<const AudioRecording*>(audio->recording());
}

// Marks set by "sound mark NAME": the number of plays recorded when it was set.
std::map<std::string, size_t>& SoundMarks() {
    static std::map<std::string, size_t> marks;
    return marks;
}

}  // namespace

void AddAppCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    SL_SCRIPT_COMMAND(
        "store", "store set KEY VALUE | store dump", "writes a saved value or prints them all",
        [](ScriptCall& c) -> Status {
            if (c.Arg(0) == "dump") {
                c.Print("{\"store\":" + StoreState(c.engine()).ToJson() + "}");
                return {};
            }
            if (c.Arg(0) == "set") {
                auto v = c.Integer(2);
                if (!v)
                    return Error{v.error()};
                if (!Store::Of(c.engine()).SetInt(c.Arg(1), static_cast<int>(v.value())))
                    return Error{"the write failed"};
                return {};
            }
            return Error{"expected set or dump"};
        });

    // "expect store KEY OP VALUE" goes through the generic expect command.
    SL_SCRIPT_COMMAND(
        "expect-store", "expect store KEY OP VALUE", "checks a saved value (absent keys read 0)",
        [](ScriptCall& c) -> Status {
            if (c.count() < 3)
                return Error{"expected KEY OP VALUE"};
            int actual = Store::Of(c.engine()).GetInt(c.Arg(0));
            auto want = c.Integer(2);
            if (!want)
                return Error{want.error()};
            const std::string& op = c.Arg(1);
            bool ok = op == "=="   ? actual == want.value()
                      : op == "!=" ? actual != want.value()
                      : op == "<"  ? actual < want.value()
                      : op == "<=" ? actual <= want.value()
                      : op == ">"  ? actual > want.value()
                      : op == ">=" ? actual >= want.value()
                                   : false;
            if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=") {
                return Error{"unknown comparison '" + op + "'"};
            }
            if (!ok)
                c.Fail("expected store " + c.Arg(0) + " " + op + " " + c.Arg(2) + ", found " +
                       std::to_string(actual));
            return {};
        });

    SL_SCRIPT_COMMAND(
        "reachability", "reachability offline|lan|carrier|auto",
        "sets what the platform reports as internet reachability", [](ScriptCall& c) -> Status {
            const std::string& v = c.Arg(0);
            if (v == "offline")
                Platform::Of(c.engine())
                    .SetReachabilityOverride(InternetReachability::NotReachable);
            else if (v == "lan" || v == "online")
                Platform::Of(c.engine())
                    .SetReachabilityOverride(InternetReachability::ViaLocalAreaNetwork);
            else if (v == "carrier")
                Platform::Of(c.engine())
                    .SetReachabilityOverride(InternetReachability::ViaCarrierDataNetwork);
            else if (v == "auto")
                Platform::Of(c.engine()).SetReachabilityOverride(std::nullopt);
            else
                return Error{"expected offline, lan, carrier or auto"};
            return {};
        });

    SL_SCRIPT_COMMAND("links", "links", "prints the links the game asked to open",
                      [](ScriptCall& c) -> Status {
                          Value::List list;
                          for (auto& url : Platform::Of(c.engine()).requestedUrls())
                              list.push_back(url);
                          c.Print("{\"links\":" + Value(std::move(list)).ToJson() + "}");
                          return {};
                      });

    SL_SCRIPT_COMMAND("screenshot", "screenshot FILE.png",
                      "saves the last drawn frame (blank in headless runs)",
                      [](ScriptCall& c) -> Status {
                          RenderSystem* render = c.engine().Get<RenderSystem>();
                          if (!render)
                              return Error{"no renderer runs"};
                          return render->SaveScreenshot(c.Rest(0));
                      });

    SL_SCRIPT_COMMAND("dump-audio", "dump audio",
                      "prints every play the recording audio backend has made, oldest first",
                      [](ScriptCall& c) -> Status {
                          auto rec = Recording(c.engine());
                          if (!rec)
                              return Error{rec.error()};
                          Value::List plays;
                          for (const AudioPlay& p : rec.value()->plays()) {
                              Value::Table t;
                              t.emplace_back("clip", p.clipName);
                              t.emplace_back("source", p.sourceName);
                              t.emplace_back("oneShot", p.oneShot);
                              t.emplace_back("loop", p.loop);
                              t.emplace_back("volume", static_cast<double>(p.volume));
                              t.emplace_back("start", p.startTime);
                              t.emplace_back("ended", AudioStopReasonName(p.stopReason));
                              plays.push_back(Value(std::move(t)));
                          }
                          c.Print("{\"audio\":" + Value(std::move(plays)).ToJson() + "}");
                          return {};
                      });

    SL_SCRIPT_COMMAND(
        "sound", "sound mark NAME",
        "remembers how many plays have been recorded, for expect sound ... since NAME",
        [](ScriptCall& c) -> Status {
            if (c.count() < 2 || c.Arg(0) != "mark")
                return Error{"expected: sound mark NAME"};
            auto rec = Recording(c.engine());
            if (!rec)
                return Error{rec.error()};
            SoundMarks()[c.Arg(1)] = rec.value()->plays().size();
            return {};
        });

    // "expect sound CLIP OP N [since MARK]" goes through the generic expect command.
    SL_SCRIPT_COMMAND(
        "expect-sound", "expect sound CLIP OP N [since MARK]",
        "checks how often a clip (its asset path) was played since the run started or since a mark",
        [](ScriptCall& c) -> Status {
            if (c.count() < 3)
                return Error{"expected CLIP OP N [since MARK]"};
            auto rec = Recording(c.engine());
            if (!rec)
                return Error{rec.error()};
            auto want = c.Integer(2);
            if (!want)
                return Error{want.error()};
            size_t from = 0;
            if (c.count() >= 5 && c.Arg(3) == "since") {
                auto it = SoundMarks().find(c.Arg(4));
                if (it == SoundMarks().end())
                    return Error{"no sound mark '" + c.Arg(4) +
                                 "' (set one with: sound mark NAME)"};
                from = it->second;
            } else if (c.count() > 3) {
                return Error{"expected CLIP OP N [since MARK]"};
            }
            const auto& plays = rec.value()->plays();
            int64_t actual = 0;
            for (size_t i = from; i < plays.size(); ++i) actual += plays[i].clipName == c.Arg(0);
            const std::string& op = c.Arg(1);
            if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=") {
                return Error{"unknown comparison '" + op + "'"};
            }
            const int64_t n = want.value();
            bool ok = op == "=="   ? actual == n
                      : op == "!=" ? actual != n
                      : op == "<"  ? actual < n
                      : op == "<=" ? actual <= n
                      : op == ">"  ? actual > n
                                   : actual >= n;
            if (!ok) {
                c.Fail("expected sound " + c.Arg(0) + " " + op + " " + c.Arg(2) +
                       (from ? " since " + c.Arg(4) : "") + ", played " + std::to_string(actual) +
                       " times");
            }
            return {};
        });

    registry.Check(commands.AddStateProvider("reachability", [](Engine& engine) {
        return Value(ReachabilityName(Platform::Of(engine).internetReachability()));
    }));
}

}  // namespace sl
