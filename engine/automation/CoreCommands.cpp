// The commands every run has: waiting, scenes, handlers, fields, objects, dumps and expectations.
#include <cmath>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace sl {
namespace {

// Builds the table behind "dump object": the object's own state, its position and rotation as
// lists of three, and a nested table of components keyed by type name.
Value ObjectState(const Object& o) {
    Value v = Value::Table{};
    v.Set("path", o.Path());
    v.Set("activeSelf", o.activeSelf());
    v.Set("activeInHierarchy", o.activeInHierarchy());
    v.Set("tag", o.tag());
    v.Set("layer", o.layer());
    auto p = o.transform().position();
    auto e = o.transform().eulerDegrees();
    v.Set("position", Value::List{p.x, p.y, p.z});
    v.Set("rotation", Value::List{e.x, e.y, e.z});
    Value components = Value::Table{};
    for (auto& c : o.components()) {
        const char* name = c->typeName();
        // A component with an empty type name has no key to stand under, so it is left out.
        if (!*name)
            continue;
        Value fields = o.engine().types().DumpFields(*c);
        // The enabled flag is added by hand beside the registered fields; ReadField and SetCommand
        // treat it apart from them in the same way.
        fields.Set("enabled", c->enabled());
        components.Set(name, std::move(fields));
    }
    v.Set("components", std::move(components));
    return v;
}

// Reads one field for the dump, expect and wait-until commands. A target that is not found, a type
// that is not registered and an unknown field name all come back as errors, which each caller
// turns into its own result.
Result<Value> ReadField(Engine& engine, const std::string& target, const std::string& field) {
    auto c = FindScriptTarget(engine, target);
    if (!c)
        return Error{c.error()};
    if (field == "enabled")
        return Value(c.value()->enabled());
    // The lookup goes by the component's run-time type, as the target comes back as a general
    // component.
    const ComponentType* type = engine.types().Find(typeid(*c.value()));
    const FieldInfo* f = type ? type->FindField(field) : nullptr;
    if (!f)
        return Error{std::string(c.value()->typeName()) + " has no field '" + field + "'"};
    // The direction is named from the data's side: write turns the component's field into a Value,
    // and read, used by SetCommand, stores a Value in the component.
    return f->write(*c.value());
}

// A value at a dotted path inside a table ("game.state").
const Value* AtPath(const Value& root, std::string_view path) {
    // Takes one key per turn: "game.state" finds "game" in the root, then "state" in that result.
    // A missing key ends the loop with null, and an empty path gives the root itself. The result
    // points into root, so callers keep the root alive while they use it.
    const Value* at = &root;
    while (at && !path.empty()) {
        size_t dot = path.find('.');
        at = at->Find(path.substr(0, dot));
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
    return at;
}

// Gives true or false for a comparison that makes sense and an error for one that does not, such
// as "<" between strings. Two numbers are compared as doubles, so an integer and a float of the
// same value are equal.
Result<bool> Compare(const Value& actual, const std::string& op, const Value& expected) {
    if (actual.isNumber() && expected.isNumber()) {
        double a = actual.asDouble(), b = expected.asDouble();
        if (op == "==")
            return a == b;
        if (op == "!=")
            return a != b;
        if (op == "<")
            return a < b;
        if (op == "<=")
            return a <= b;
        if (op == ">")
            return a > b;
        if (op == ">=")
            return a >= b;
        // The tolerance is a fixed part plus a share of the expected value: 0.001 around 0, and
        // 0.101 around 100, so 100.1 passes for 100.
        if (op == "~=")
            return std::fabs(a - b) <= 1e-3 + 1e-3 * std::fabs(b);
        return Error{"unknown comparison '" + op + "' (==, !=, <, <=, >, >=, ~=)"};
    }
    // Lists of numbers compare item by item with ~=.
    if (op == "~=" && actual.isList() && expected.isList() &&
        actual.asList().size() == expected.asList().size()) {
        // Items go through Compare again, so nested lists work, and the first item that differs or
        // cannot be compared decides the result. Two empty lists are equal.
        for (size_t i = 0; i < actual.asList().size(); ++i) {
            auto r = Compare(actual.asList()[i], "~=", expected.asList()[i]);
            if (!r)
                return r;
            if (!r.value())
                return false;
        }
        return true;
    }
    // Everything else is compared as JSON text, so the type counts as well: the number 1 and the
    // string "1" differ by their quotes.
    bool equal = actual.ToJson() == expected.ToJson();
    if (op == "==")
        return equal;
    if (op == "!=")
        return !equal;
    return Error{"'" + op + "' compares numbers only"};
}

// Checks the "OP VALUE" tail of an expect command. A malformed check is returned as an Error,
// while a check that is well formed but does not hold is reported through Fail and still returns
// success.
Status ExpectValue(ScriptCall& call, const std::string& what, const Value& actual, size_t opIndex) {
    // opIndex is the operator's place among the arguments and the value follows it: for "field
    // TARGET FIELD OP VALUE" it is 3, so at least 5 arguments are needed.
    if (call.count() < opIndex + 2)
        return Error{"expected OP VALUE after " + what};
    const std::string& op = call.Arg(opIndex);
    Value expected = call.ValueAt(opIndex + 1);
    auto ok = Compare(actual, op, expected);
    if (!ok)
        return Error{ok.error()};
    if (!ok.value())
        call.Fail("expected " + what + " " + op + " " + expected.ToJson() + ", found " +
                  actual.ToJson());
    return {};
}

// An argument that Number cannot give as a number yields the fallback and no error, which is what
// makes the timeout optional.
double TimeoutArg(ScriptCall& call, size_t index, double fallback) {
    auto t = call.Number(index);
    return t ? t.value() : fallback;
}

// A run-long capture so that "expect log" can look back over the run (its newest lines, within the
// capture's limits, so that a long run does not grow it without end).
LogCapture& RunLog() {
    // The capture is built on the first call, so it can hold only what is logged after that.
    static LogCapture capture;
    return capture;
}

// A kind a module adds to "dump" or "expect" as its own "dump-KIND" or "expect-KIND" command,
// run with the words after the kind.
Status RunModuleKind(ScriptCall& c, const ScriptCommand& kind) {
    // The kind itself is dropped, so for "dump KIND a b" the module's command sees a as argument
    // 0. At least one argument must be present. The sub-call keeps the driver and the line of the
    // original.
    std::vector<std::string> rest(c.args().begin() + 1, c.args().end());
    ScriptCall sub(c.driver(), std::move(rest), c.line());
    return kind.run(sub);
}

Status WaitCommand(ScriptCall& c) {
    auto s = c.Number(0);
    if (!s)
        return Error{s.error()};
    c.WaitRealSeconds(s.value());
    return {};
}

Status FramesCommand(ScriptCall& c) {
    auto n = c.Integer(0);
    if (!n)
        return Error{n.error()};
    c.WaitFrames(static_cast<int>(n.value()));
    return {};
}

// Picks a condition by its first word and hands it to WaitUntil with a timeout and a description.
// The conditions hold copies of the words and look up their target afresh at every check, so an
// object may appear, vanish or be replaced during the wait. The engine is held by reference and
// must outlive the wait.
Status WaitUntilCommand(ScriptCall& c) {
    const std::string& kind = c.Arg(0);
    Engine& engine = c.engine();
    if (kind == "active" || kind == "inactive") {
        std::string path = c.Arg(1);
        bool want = kind == "active";
        c.WaitUntil(
            [&engine, path, want] {
                // An object that does not exist satisfies neither word, so waiting for "inactive"
                // needs the object to be there. ExpectCommand differs: it counts a missing object
                // as inactive.
                Object* o = engine.FindIncludingInactive(path);
                return o && o->activeInHierarchy() == want;
            },
            TimeoutArg(c, 2, 30), path + " " + kind);
        return {};
    }
    if (kind == "scene") {
        std::string name = c.Arg(1);
        c.WaitUntil(
            [&engine, name] {
                // The name alone is not enough: when the current scene is being loaded again it
                // matches already, so a pending load must be over too.
                return engine.scenes().activeSceneName() == name && !engine.scenes().loadPending();
            },
            TimeoutArg(c, 2, 30), "scene " + name);
        return {};
    }
    if (kind == "field") {
        std::string target = c.Arg(1), field = c.Arg(2), op = c.Arg(3);
        Value expected = c.ValueAt(4);
        c.WaitUntil(
            [&engine, target, field, op, expected] {
                // A failed read means "not yet", since the target may only appear later. The same
                // goes for a comparison error below, so a wrong field name or operator shows up as
                // a timeout.
                auto v = ReadField(engine, target, field);
                if (!v)
                    return false;
                auto r = Compare(v.value(), op, expected);
                return r && r.value();
            },
            TimeoutArg(c, 5, 30), target + "." + field + " " + op + " " + expected.ToJson());
        return {};
    }
    if (kind == "engine") {
        std::string key = c.Arg(1), op = c.Arg(2);
        Value expected = c.ValueAt(3);
        c.WaitUntil(
            [&engine, key, op, expected] {
                // The state is built anew for each check and kept in a local, because AtPath
                // returns a pointer into it.
                Value state = ScriptCommands::Of(engine).EngineState(engine);
                const Value* v = AtPath(state, key);
                if (!v)
                    return false;
                auto r = Compare(*v, op, expected);
                return r && r.value();
            },
            TimeoutArg(c, 4, 30), key + " " + op + " " + expected.ToJson());
        return {};
    }
    return Error{"expected active, inactive, scene, field or engine"};
}

Status LoadCommand(ScriptCall& c) {
    if (c.count() < 1)
        return Error{"a scene name is missing"};
    c.engine().scenes().LoadScene(c.Arg(0));
    // The load takes place at the end of the frame, so a frame is waited for before the script
    // goes on.
    c.WaitFrames(1);
    return {};
}

// Finds the component, then the handler by name on its registered type, and calls it with the
// third word as its argument. An error from the handler becomes the command's error.
Status CallCommand(ScriptCall& c) {
    auto target = FindScriptTarget(c.engine(), c.Arg(0));
    if (!target)
        return Error{target.error()};
    const ComponentType* type = c.engine().types().Find(typeid(*target.value()));
    const HandlerInfo* h = type ? type->FindHandler(c.Arg(1)) : nullptr;
    if (!h)
        return Error{std::string(target.value()->typeName()) + " has no handler '" + c.Arg(1) +
                     "'"};
    auto result = h->call(*target.value(), c.ValueAt(2), nullptr);
    if (!result)
        return Error{result.error()};
    // A handler that returns null prints nothing, so only calls with a result add a JSON line.
    if (!result.value().isNull())
        c.Print("{\"result\":" + result.value().ToJson() + "}");
    return {};
}

Status SetCommand(ScriptCall& c) {
    auto target = FindScriptTarget(c.engine(), c.Arg(0));
    if (!target)
        return Error{target.error()};
    // The enabled flag is not looked up among the registered fields; it goes through SetEnabled
    // and takes nothing but a bool.
    if (c.Arg(1) == "enabled") {
        Value v = c.ValueAt(2);
        if (!v.isBool())
            return Error{"enabled takes true or false"};
        target.value()->SetEnabled(v.asBool());
        return {};
    }
    const ComponentType* type = c.engine().types().Find(typeid(*target.value()));
    const FieldInfo* f = type ? type->FindField(c.Arg(1)) : nullptr;
    if (!f)
        return Error{std::string(target.value()->typeName()) + " has no field '" + c.Arg(1) + "'"};
    // The context a field uses to turn a Value into something stored. Both reference lookups
    // answer with an error, so a field that asks for an object or an asset fails with that
    // message, while fields that ask for neither are set as usual.
    struct NoRefs final : FieldContext {
        explicit NoRefs(const TypeRegistry& t) : registry(t) {}
        const TypeRegistry& registry;
        Result<Object*> ResolveObject(const Value&) override {
            return Error{"scripts cannot set references"};
        }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
            return Error{"scripts cannot set asset references"};
        }
        const TypeRegistry* types() const override { return &registry; }
    } ctx(c.engine().types());
    // The status of the read is the command's own, so a value the field rejects is reported as the
    // command's error.
    return f->read(*target.value(), c.ValueAt(2), ctx);
}

Status ActivateCommand(ScriptCall& c) {
    auto o = c.ObjectArg(0);
    if (!o)
        return Error{o.error()};
    Value v = c.ValueAt(1);
    if (!v.isBool())
        return Error{"expected true or false"};
    o.value()->SetActive(v.asBool());
    return {};
}

// "move PATH to OTHER [DX DY DZ]": at the other object with its rotation, the offset along its
// own axes.
Status MoveToObject(ScriptCall& c, Object& o) {
    auto other = c.ObjectArg(2);
    if (!other)
        return Error{other.error()};
    glm::vec3 offset{0.0f};
    // Six arguments are the path, "to", the other object and three offsets; with fewer the offset
    // stays zero.
    if (c.count() >= 6) {
        for (int i = 0; i < 3; ++i) {
            auto d = c.Number(static_cast<size_t>(3 + i));
            if (!d)
                return Error{d.error()};
            offset[i] = static_cast<float>(d.value());
        }
    }
    const Transform& at = other.value()->transform();
    // The rotation turns the offset from the other object's axes into world axes: with the other
    // turned 90 degrees about Y, an offset of (0, 0, 1) lands at (1, 0, 0) from it.
    o.transform().SetPosition(at.position() + at.rotation() * offset);
    o.transform().SetRotation(at.rotation());
    return {};
}

Status MoveCommand(ScriptCall& c) {
    auto o = c.ObjectArg(0);
    if (!o)
        return Error{o.error()};
    if (c.count() >= 3 && c.Arg(1) == "to")
        return MoveToObject(c, *o.value());
    float v[6] = {};
    // Seven arguments are the path, a position and a rotation; with fewer, only the position is
    // read and the rotation stays as it is.
    size_t n = c.count() >= 7 ? 6 : 3;
    // The numbers are all parsed before the transform is touched, so a bad one leaves the object
    // where it was.
    for (size_t i = 0; i < n; ++i) {
        auto d = c.Number(i + 1);
        if (!d)
            return Error{d.error()};
        v[i] = static_cast<float>(d.value());
    }
    o.value()->transform().SetPosition({v[0], v[1], v[2]});
    if (n == 6)
        o.value()->transform().SetRotation(glm::quat(glm::radians(glm::vec3(v[3], v[4], v[5]))));
    return {};
}

Status TimescaleCommand(ScriptCall& c) {
    auto s = c.Number(0);
    if (!s)
        return Error{s.error()};
    // NaN would pass a "< 0" test and infinity would ask for endless physics steps.
    if (!std::isfinite(s.value()) || s.value() < 0.0 || s.value() > Time::kMaxTimeScale) {
        return Error{"expected a number from 0 to " +
                     std::to_string(static_cast<int>(Time::kMaxTimeScale)) + ", found " + c.Arg(0)};
    }
    c.engine().time().SetTimeScale(static_cast<float>(s.value()));
    return {};
}

Status DumpCommand(ScriptCall& c) {
    const std::string& what = c.Arg(0);
    if (what == "engine") {
        c.Print("{\"engine\":" + ScriptCommands::Of(c.engine()).EngineState(c.engine()).ToJson() +
                "}");
        return {};
    }
    if (what == "object") {
        auto o = c.ObjectArg(1);
        if (!o)
            return Error{o.error()};
        c.Print("{\"object\":" + ObjectState(*o.value()).ToJson() + "}");
        return {};
    }
    if (what == "field") {
        auto v = ReadField(c.engine(), c.Arg(1), c.Arg(2));
        if (!v)
            return Error{v.error()};
        // The name is quoted as a JSON string, but the value is JSON already and goes in as it is,
        // as in {"field":"Door.open","value":true}.
        c.Print("{\"field\":" + JsonQuote(c.Arg(1) + "." + c.Arg(2)) +
                ",\"value\":" + v.value().ToJson() + "}");
        return {};
    }
    // Modules are asked only after the built-in kinds, so a module's "dump-object" would not be
    // reached from here.
    if (const ScriptCommand* kind = ScriptCommands::Of(c.engine()).Find("dump-" + what))
        return RunModuleKind(c, *kind);
    return Error{"dump what? engine, object PATH or field TARGET FIELD (modules add more)"};
}

Status ExpectCommand(ScriptCall& c) {
    const std::string& what = c.Arg(0);
    Engine& engine = c.engine();
    if (what == "active") {
        Object* o = engine.FindIncludingInactive(c.Arg(1));
        Value want = c.ValueAt(2);
        if (!want.isBool())
            return Error{"expected true or false"};
        // A missing object counts as inactive, so expecting false passes for it; when true was
        // expected, the message says that there is no such object.
        bool actual = o && o->activeInHierarchy();
        if (actual != want.asBool()) {
            c.Fail("expected " + c.Arg(1) + " to be " + (want.asBool() ? "active" : "inactive") +
                   (o ? "" : " (no such object)"));
        }
        return {};
    }
    if (what == "field") {
        auto v = ReadField(engine, c.Arg(1), c.Arg(2));
        if (!v)
            return Error{v.error()};
        return ExpectValue(c, c.Arg(1) + "." + c.Arg(2), v.value(), 3);
    }
    if (what == "engine") {
        // Kept in a local because v points into it and is still read by ExpectValue.
        Value state = ScriptCommands::Of(engine).EngineState(engine);
        const Value* v = AtPath(state, c.Arg(1));
        if (!v)
            return Error{"the engine state has no '" + c.Arg(1) + "'"};
        return ExpectValue(c, c.Arg(1), *v, 2);
    }
    if (what == "log") {
        std::string text = c.Rest(1);
        if (!RunLog().Contains(text)) {
            // The capture keeps only the newest lines, so the message says how many were dropped:
            // the text may have been logged and since let go.
            const size_t dropped = RunLog().dropped();
            c.Fail("expected a log line containing \"" + text + "\"" +
                   (dropped > 0 ? " (among the newest lines; " + std::to_string(dropped) +
                                      " older ones were let go)"
                                : std::string()));
        }
        return {};
    }
    if (const ScriptCommand* kind = ScriptCommands::Of(c.engine()).Find("expect-" + what))
        return RunModuleKind(c, *kind);
    return Error{"expect what? active, field, engine, log (or a module's kind)"};
}

Status EchoCommand(ScriptCall& c) {
    c.Print("{\"echo\":" + JsonQuote(c.Rest(0)) + "}");
    return {};
}

Status QuitCommand(ScriptCall& c) {
    c.engine().Quit();
    // Quit only asks the engine to end, so a very long wait keeps the script from running the
    // commands after this one in the meantime.
    c.WaitFrames(1000000);
    return {};
}

Status HelpCommand(ScriptCall& c) {
    // Lists what is registered when it runs, so commands added by modules appear as well.
    for (const ScriptCommand* cmd : ScriptCommands::Of(c.engine()).All()) {
        c.Print("{\"command\":" + JsonQuote(cmd->usage) + ",\"help\":" + JsonQuote(cmd->help) +
                "}");
    }
    return {};
}

}  // namespace

void AddCoreCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    // The call is made for its side effect alone: it builds the capture now, where the first
    // "expect log" would otherwise build it and miss the lines logged before.
    RunLog();  // from the start of the run
    SL_SCRIPT_COMMAND("wait", "wait SECONDS", "lets SECONDS of real time pass, frame by frame",
                      WaitCommand);
    SL_SCRIPT_COMMAND("frames", "frames N", "lets N frames pass", FramesCommand);
    SL_SCRIPT_COMMAND(
        "wait-until",
        "wait-until active|inactive PATH [TIMEOUT] | scene NAME [TIMEOUT] | field TARGET FIELD OP "
        "VALUE [TIMEOUT] | engine KEY OP VALUE [TIMEOUT]",
        "waits (default 30 s of real time) until the condition holds; a timeout fails the run",
        WaitUntilCommand);
    SL_SCRIPT_COMMAND("load", "load SCENE", "loads a scene by name at the end of the frame",
                      LoadCommand);
    SL_SCRIPT_COMMAND("call", "call TARGET HANDLER [ARG]",
                      "calls a registered handler; TARGET is Type or PATH:Type", CallCommand);
    SL_SCRIPT_COMMAND("set", "set TARGET FIELD VALUE",
                      "sets a registered field (no object or asset references)", SetCommand);
    SL_SCRIPT_COMMAND("activate", "activate PATH true|false", "switches an object on or off",
                      ActivateCommand);
    SL_SCRIPT_COMMAND(
        "move", "move PATH X Y Z [RX RY RZ] | move PATH to OTHER [DX DY DZ]",
        "places an object in the world (rotation in degrees), or at another object with its "
        "rotation "
        "(the offset is along the other's own axes)",
        MoveCommand);
    SL_SCRIPT_COMMAND("timescale", "timescale SCALE", "sets the global time scale",
                      TimescaleCommand);
    SL_SCRIPT_COMMAND("dump", "dump engine | object PATH | field TARGET FIELD",
                      "prints one JSON line", DumpCommand);
    SL_SCRIPT_COMMAND(
        "expect",
        "expect active PATH true|false | field TARGET FIELD OP VALUE | engine KEY OP VALUE | log "
        "TEXT",
        "checks a value; a failed check makes the run exit non-zero", ExpectCommand);
    SL_SCRIPT_COMMAND("echo", "echo TEXT", "prints the text as a JSON line", EchoCommand);
    SL_SCRIPT_COMMAND("quit", "quit", "ends the run now", QuitCommand);
    SL_SCRIPT_COMMAND("help", "help", "lists the commands", HelpCommand);
}

}  // namespace sl
