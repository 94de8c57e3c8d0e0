// Script commands for the services the app wires together: the store and reachability.
#include <cstdint>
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

// Lets a script read, change and check the services of a running game: saved values, reachability,
// requested links, the drawn frame and recorded sound plays. Each handler finds its service
// through the engine of its ScriptCall, then changes it, prints one JSON object or checks a count.
// Words it cannot use come back as an Error, while a check that is merely not met goes to Fail and
// the handler still returns success. The two expect handlers share CompareCounts, and sound marks
// outlast a single call so that a later check can count from them. AddAppCommands ties the
// handlers to their script words.
Value StoreState(Engine& engine) {
    Value v = Value::Table{};
    for (auto& [key, value] : Store::Of(engine).All()) v.Set(key, value);
    return v;
}

// These are words ReachabilityCommand also accepts, so a state read can be compared with what a
// script set; "online" reads back as "lan".
const char* ReachabilityName(InternetReachability r) {
    switch (r) {
        case InternetReachability::NotReachable:
            return "offline";
        case InternetReachability::ViaCarrierDataNetwork:
            return "carrier";
        case InternetReachability::ViaLocalAreaNetwork:
            return "lan";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

// The recording audio backend's plays, or an error naming why there are none to read.
Result<const AudioRecording*> Recording(Engine& engine) {
    // A missing audio system and a backend that records nothing give the same error, so callers
    // test only the result. The pointer is borrowed: they use it within one command and keep
    // counts, not the pointer.
    AudioSystem* audio = engine.Get<AudioSystem>();
    if (!audio || !audio->recording())
        return Error{"no recording audio backend runs (headless runs have one)"};
    return static_cast<const AudioRecording*>(audio->recording());
}

// Marks set by "sound mark NAME": the number of plays recorded when it was set.
std::map<std::string, size_t>& SoundMarks() {
    // One map for the whole process, not one per engine. Setting a name again moves its mark.
    static std::map<std::string, size_t> marks;
    return marks;
}

// An integer comparison of a script's check: OP one of == != < <= > >=.
Result<bool> CompareCounts(int64_t actual, const std::string& op, int64_t want) {
    // A comparison that is false is a normal result; only an unknown operator is an error. This
    // lets callers tell a check that was not met from one that was mistyped.
    if (op == "==")
        return actual == want;
    if (op == "!=")
        return actual != want;
    if (op == "<")
        return actual < want;
    if (op == "<=")
        return actual <= want;
    if (op == ">")
        return actual > want;
    if (op == ">=")
        return actual >= want;
    return Error{"unknown comparison '" + op + "'"};
}

Status StoreCommand(ScriptCall& c) {
    if (c.Arg(0) == "dump") {
        c.Print("{\"store\":" + StoreState(c.engine()).ToJson() + "}");
        return {};
    }
    if (c.Arg(0) == "set") {
        // The number is parsed before the store is touched, so a malformed value leaves the saved
        // one as it was.
        auto v = c.Integer(2);
        if (!v)
            return Error{v.error()};
        if (!Store::Of(c.engine()).SetInt(c.Arg(1), static_cast<int>(v.value())))
            return Error{"the write failed"};
        return {};
    }
    return Error{"expected set or dump"};
}

Status ExpectStoreCommand(ScriptCall& c) {
    if (c.count() < 3)
        return Error{"expected KEY OP VALUE"};
    // An absent key reads 0, so "KEY == 0" also holds for a key that was never written.
    int actual = Store::Of(c.engine()).GetInt(c.Arg(0));
    auto want = c.Integer(2);
    if (!want)
        return Error{want.error()};
    const std::string& op = c.Arg(1);
    auto ok = CompareCounts(actual, op, want.value());
    if (!ok)
        return Error{ok.error()};
    if (!ok.value())
        c.Fail("expected store " + c.Arg(0) + " " + op + " " + c.Arg(2) + ", found " +
               std::to_string(actual));
    return {};
}

// "auto" removes any override, including the one AppRun::Start sets for an offline run.
Status ReachabilityCommand(ScriptCall& c) {
    const std::string& v = c.Arg(0);
    Platform& platform = Platform::Of(c.engine());
    if (v == "offline")
        platform.SetReachabilityOverride(InternetReachability::NotReachable);
    else if (v == "lan" || v == "online")
        platform.SetReachabilityOverride(InternetReachability::ViaLocalAreaNetwork);
    else if (v == "carrier")
        platform.SetReachabilityOverride(InternetReachability::ViaCarrierDataNetwork);
    else if (v == "auto")
        platform.SetReachabilityOverride(std::nullopt);
    else
        return Error{"expected offline, lan, carrier or auto"};
    return {};
}

Status LinksCommand(ScriptCall& c) {
    Value::List list;
    for (auto& url : Platform::Of(c.engine()).requestedUrls()) list.push_back(url);
    c.Print("{\"links\":" + Value(std::move(list)).ToJson() + "}");
    return {};
}

Status ScreenshotCommand(ScriptCall& c) {
    RenderSystem* render = c.engine().Get<RenderSystem>();
    if (!render)
        return Error{"no renderer runs"};
    // A failed save becomes this command's own error, unlike the screenshot option in
    // AppRun::Frame, which sets the exit code.
    return render->SaveScreenshot(c.Rest(0));
}

Status DumpAudioCommand(ScriptCall& c) {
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
}

Status SoundCommand(ScriptCall& c) {
    if (c.count() < 2 || c.Arg(0) != "mark")
        return Error{"expected: sound mark NAME"};
    auto rec = Recording(c.engine());
    if (!rec)
        return Error{rec.error()};
    // The count doubles as the index of the next play: with 5 plays recorded the mark is 5, and a
    // later check starts at the sixth.
    SoundMarks()[c.Arg(1)] = rec.value()->plays().size();
    return {};
}

Status ExpectSoundCommand(ScriptCall& c) {
    if (c.count() < 3)
        return Error{"expected CLIP OP N [since MARK]"};
    auto rec = Recording(c.engine());
    if (!rec)
        return Error{rec.error()};
    auto want = c.Integer(2);
    if (!want)
        return Error{want.error()};
    size_t from = 0;
    // With exactly three words the whole run is counted. An unknown mark is an error, so a
    // mistyped name cannot pass as a count from the start.
    if (c.count() >= 5 && c.Arg(3) == "since") {
        auto it = SoundMarks().find(c.Arg(4));
        if (it == SoundMarks().end())
            return Error{"no sound mark '" + c.Arg(4) + "' (set one with: sound mark NAME)"};
        from = it->second;
    } else if (c.count() > 3) {
        // Catches a fourth word other than "since", and "since" without a name after it.
        return Error{"expected CLIP OP N [since MARK]"};
    }
    const auto& plays = rec.value()->plays();
    int64_t actual = 0;
    // Each exact match of the clip name adds 1. For plays A, B, A and a mark of 1, checking A
    // gives 1, as the first play lies before the mark.
    for (size_t i = from; i < plays.size(); ++i) actual += plays[i].clipName == c.Arg(0);
    const std::string& op = c.Arg(1);
    auto ok = CompareCounts(actual, op, want.value());
    if (!ok)
        return Error{ok.error()};
    // A mark set before any play is 0 and counts the same as no mark, so the message then leaves
    // out "since".
    if (!ok.value()) {
        c.Fail("expected sound " + c.Arg(0) + " " + op + " " + c.Arg(2) +
               (from ? " since " + c.Arg(4) : "") + ", played " + std::to_string(actual) +
               " times");
    }
    return {};
}

}  // namespace

// RegisterModules calls this after the modules have registered theirs; a name already taken
// becomes a registration error, which stops the app before it runs.
void AddAppCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    SL_SCRIPT_COMMAND("store", "store set KEY VALUE | store dump",
                      "writes a saved value or prints them all", StoreCommand);
    // "expect store KEY OP VALUE" goes through the generic expect command.
    SL_SCRIPT_COMMAND("expect-store", "expect store KEY OP VALUE",
                      "checks a saved value (absent keys read 0)", ExpectStoreCommand);
    SL_SCRIPT_COMMAND("reachability", "reachability offline|lan|carrier|auto",
                      "sets what the platform reports as internet reachability",
                      ReachabilityCommand);
    SL_SCRIPT_COMMAND("links", "links", "prints the links the game asked to open", LinksCommand);
    SL_SCRIPT_COMMAND("screenshot", "screenshot FILE.png",
                      "saves the last drawn frame (blank in headless runs)", ScreenshotCommand);
    SL_SCRIPT_COMMAND("dump-audio", "dump audio",
                      "prints every play the recording audio backend has made, oldest first",
                      DumpAudioCommand);
    SL_SCRIPT_COMMAND(
        "sound", "sound mark NAME",
        "remembers how many plays have been recorded, for expect sound ... since NAME",
        SoundCommand);
    // "expect sound CLIP OP N [since MARK]" goes through the generic expect command.
    SL_SCRIPT_COMMAND(
        "expect-sound", "expect sound CLIP OP N [since MARK]",
        "checks how often a clip (its asset path) was played since the run started or since a mark",
        ExpectSoundCommand);

    // The lambda captures nothing and asks the engine it is handed, so each read gives the
    // reachability of that moment, overrides included.
    registry.Check(commands.AddStateProvider("reachability", [](Engine& engine) {
        return Value(ReachabilityName(Platform::Of(engine).internetReachability()));
    }));
}

}  // namespace sl
