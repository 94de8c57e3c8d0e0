/*
 * Runs a text script of commands against a live engine, a few lines per frame. Loading splits the
 * text into words and rejects the whole script if one line is malformed or names an unregistered
 * command, so commands must be registered before a script is loaded. At the start of a frame the
 * driver runs lines in order until a command asks to wait, then resumes after that line once the
 * wait is over. Commands see their arguments through a short-lived call object, which turns words
 * into values on demand and writes waits and failures back into the driver. Failures are counted
 * and reported, but do not stop the script.
 */
#include <engine/automation/ScriptDriver.h>

#include <cassert>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

// ---------------------------------------------------------------------------------------------
// Words and values

Result<std::vector<std::string>> SplitScriptLine(std::string_view line, size_t* errorColumn) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        if (c == '"') {
            const size_t start = i;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // The backslash is dropped and the next character is taken as it stands, so an
                // escaped quote does not close the word: "a\"b" holds a"b.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                word += line[i++];
            }
            if (!closed) {
                // Points at the opening quote, counted from 1: in `say "abc` the quote is at index
                // 4, so the column is 5.
                if (errorColumn)
                    *errorColumn = start + 1;
                return Error{"a quoted word is not closed"};
            }
            // Keep the quotes so that ParseScriptValue reads it as a string.
            words.push_back("\"" + word + "\"");
            continue;
        }
        // A list is kept as raw text, quotes and backslashes included, because ParseValueAt scans
        // it again. Brackets inside quotes don't count towards the depth, so [a, "b ]"] is one
        // word.
        if (c == '[') {
            const size_t start = i;
            int depth = 0;
            bool quoted = false;
            while (i < line.size()) {
                const char d = line[i];
                if (quoted) {
                    if (d == '\\' && i + 1 < line.size())
                        ++i;
                    else if (d == '"')
                        quoted = false;
                } else if (d == '"') {
                    quoted = true;
                } else if (d == '[') {
                    if (++depth > kMaxScriptListDepth) {
                        if (errorColumn)
                            *errorColumn = i + 1;
                        return Error{"lists nest more than " + std::to_string(kMaxScriptListDepth) +
                                     " deep"};
                    }
                } else if (d == ']') {
                    --depth;
                }
                // Stepping before the depth test leaves i just past the closing bracket, so the
                // substr below includes it: for [a] at index 0, i ends at 3.
                ++i;
                if (depth == 0)
                    break;
            }
            if (depth != 0 || quoted) {
                if (errorColumn)
                    *errorColumn = start + 1;
                return Error{"a [list] is not closed"};
            }
            words.emplace_back(line.substr(start, i - start));
            continue;
        }
        // Only blanks end a bare word. A '#' or a quote in the middle is ordinary text, so a#b is
        // one word and the comment check above applies only where a word would begin.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            word += line[i++];
        words.push_back(word);
    }
    return words;
}

namespace {
// Takes off one outer pair only; quotes inside the word stay. The size check keeps a lone quote
// character from counting as both ends.
std::string Unquote(const std::string& w) {
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"')
        return w.substr(1, w.size() - 2);
    return w;
}

bool ParseNumber(std::string_view s, double& out, bool& isInt, int64_t& asInt) {
    // An empty string has to be refused here: strtoll would leave end on the terminator, and the
    // test below would accept it as 0.
    if (s.empty())
        return false;
    // The strto functions need a terminated string, which a view into a longer line does not give.
    std::string str(s);
    char* end = nullptr;
    long long i = std::strtoll(str.c_str(), &end, 10);
    // The number counts only if the whole word was consumed. "12" is an integer; "1.5" stops
    // strtoll at the dot and goes on to strtod, as does "1e3", which becomes the floating value
    // 1000.
    if (end && *end == 0) {
        isInt = true;
        asInt = i;
        out = static_cast<double>(i);
        return true;
    }
    double d = std::strtod(str.c_str(), &end);
    if (end && *end == 0) {
        isInt = false;
        out = d;
        return true;
    }
    return false;
}
}  // namespace

namespace {

std::string_view TrimSpaces(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One pass over the list's inside per level, without copying it: the items are views into the
// word. Nesting is bounded, so the recursion is too.
Value ParseValueAt(std::string_view w, int depth) {
    // Quoted text is tested first, so "true" or "12" in quotes stays a string instead of becoming
    // a bool or a number.
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"')
        return Value(std::string(w.substr(1, w.size() - 2)));
    if (w == "true")
        return Value(true);
    if (w == "false")
        return Value(false);
    // The outermost list is at depth 0, so 64 levels are parsed as lists, the same number
    // SplitScriptLine lets through.
    if (w.size() >= 2 && w.front() == '[' && w.back() == ']' && depth < kMaxScriptListDepth) {
        Value::List list;
        const std::string_view inner = w.substr(1, w.size() - 2);
        // Blank items are dropped rather than stored as empty strings: [a,,b] gives two items and
        // [ ] gives an empty list.
        auto add = [&](std::string_view item) {
            item = TrimSpaces(item);
            if (!item.empty())
                list.push_back(ParseValueAt(item, depth + 1));
        };
        size_t start = 0;
        int nest = 0;
        bool quoted = false;
        for (size_t i = 0; i < inner.size(); ++i) {
            const char c = inner[i];
            // Commas and brackets inside quotes are text, and a backslash skips the next character
            // so that an escaped quote doesn't end the string early.
            if (quoted) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"')
                quoted = true;
            else if (c == '[')
                ++nest;
            else if (c == ']')
                --nest;
            else if (c == ',' && nest == 0) {
                add(inner.substr(start, i - start));
                start = i + 1;
            }
        }
        // The last item has no comma after it. After a trailing comma this view is empty and add
        // ignores it.
        add(inner.substr(std::min(start, inner.size())));
        return Value(std::move(list));
    }
    double d;
    bool isInt;
    int64_t i;
    if (ParseNumber(w, d, isInt, i))
        return isInt ? Value(i) : Value(d);
    return Value(std::string(w));
}

}  // namespace

Value ParseScriptValue(std::string_view word) {
    return ParseValueAt(word, 0);
}

Result<Component*> FindScriptTarget(Engine& engine, std::string_view target) {
    // The last colon separates path from type, so the path itself may contain colons.
    size_t colon = target.rfind(':');
    if (colon != std::string_view::npos) {
        std::string path(target.substr(0, colon));
        std::string typeName(target.substr(colon + 1));
        Object* o = engine.FindIncludingInactive(path);
        if (!o)
            return Error{"no object at '" + path + "'"};
        const ComponentType* type = engine.types().Find(typeName);
        if (!type)
            return Error{"no component type named '" + typeName + "'"};
        // Matches on the component's dynamic type through IsA, so asking for a base type also
        // finds a derived one. Components already marked for destruction are passed over.
        for (auto& c : o->components()) {
            const ComponentType* t = engine.types().Find(typeid(*c));
            if (t && t->IsA(type->type) && !c->destroyPending())
                return c.get();
        }
        return Error{"object '" + path + "' has no " + typeName};
    }
    const ComponentType* type = engine.types().Find(target);
    if (!type)
        return Error{"no component type named '" + std::string(target) +
                     "' (use PATH:Type for an object)"};
    Component* found = nullptr;
    engine.ForEachComponent([&](Component& c) {
        // The walk can't be stopped from here, so once a match is held the later visits do nothing
        // and the first match wins.
        if (found || !c.object().activeInHierarchy())
            return;
        const ComponentType* t = engine.types().Find(typeid(c));
        if (t && t->IsA(type->type))
            found = &c;
    });
    if (!found)
        return Error{"no active " + std::string(target) + " in the scene"};
    return found;
}

// ---------------------------------------------------------------------------------------------
// ScriptCall

const std::string& ScriptCall::Arg(size_t i) const {
    // Arg returns a reference, so a missing word needs a string that outlives the call.
    static const std::string empty;
    return i < args_.size() ? args_[i] : empty;
}

Result<double> ScriptCall::Number(size_t i) const {
    if (i >= args_.size())
        return Error{"a number is missing"};
    Value v = ParseScriptValue(args_[i]);
    if (!v.isNumber())
        return Error{"expected a number, found '" + args_[i] + "'"};
    return v.asDouble();
}

Result<int64_t> ScriptCall::Integer(size_t i) const {
    if (i >= args_.size())
        return Error{"an integer is missing"};
    // The word must be written as an integer: "2" passes, while "2.0" parses as a floating value
    // and is refused.
    Value v = ParseScriptValue(args_[i]);
    if (!v.isInt())
        return Error{"expected an integer, found '" + args_[i] + "'"};
    return v.asInt();
}

std::string ScriptCall::PathArg(size_t i) const {
    return Unquote(Arg(i));
}

Result<Object*> ScriptCall::ObjectArg(size_t i) const {
    if (i >= args_.size())
        return Error{"an object path is missing"};
    std::string path = PathArg(i);
    Object* o = engine().FindIncludingInactive(path);
    if (!o)
        return Error{"no object at '" + path + "'"};
    return o;
}

Value ScriptCall::ValueAt(size_t i) const {
    // A missing word gives a default Value, not an error, so a command that requires the argument
    // must check count() first.
    return i < args_.size() ? ParseScriptValue(args_[i]) : Value();
}

std::string ScriptCall::Rest(size_t i) const {
    // Each word loses its outer quotes and the words are joined by one space, whatever blanks the
    // line had between them: `"a  b"   c` becomes `a  b c`.
    std::string out;
    for (size_t k = i; k < args_.size(); ++k) {
        if (!out.empty())
            out += " ";
        out += Unquote(args_[k]);
    }
    return out;
}

Engine& ScriptCall::engine() const {
    return driver_.engine_;
}

void ScriptCall::WaitFrames(int frames) {
    // The wait starts once the command returns, since only the loop in OnFrameBegin looks at
    // waiting_. Clearing wait_ first keeps one kind of wait set at a time; if a command asks
    // twice, the last request holds.
    driver_.waiting_ = true;
    driver_.wait_ = {};
    driver_.wait_.frames = frames;
}

void ScriptCall::WaitRealSeconds(double seconds) {
    driver_.waiting_ = true;
    driver_.wait_ = {};
    driver_.wait_.untilReal = engine().time().realTime() + seconds;
}

void ScriptCall::WaitUntil(std::function<bool()> condition, double timeoutSeconds,
                           std::string what) {
    // The condition is called on later frames, when this ScriptCall no longer exists, so it must
    // not capture a reference to the call. The line number is copied into the message for the same
    // reason.
    driver_.waiting_ = true;
    driver_.wait_ = {};
    driver_.wait_.condition = std::move(condition);
    driver_.wait_.conditionDeadline = engine().time().realTime() + timeoutSeconds;
    driver_.wait_.what = "line " + std::to_string(line_) + ": " + std::move(what);
}

void ScriptCall::Print(const std::string& jsonLine) const {
    driver_.Emit(jsonLine);
}

void ScriptCall::Fail(const std::string& message) const {
    // This doesn't end the command. One that calls Fail and also returns an error records two
    // failures.
    driver_.RecordFailure(driver_.source_ + ":" + std::to_string(line_) + ": " + message);
}

// ---------------------------------------------------------------------------------------------
// Commands

ScriptCommands& ScriptCommands::Of(Engine& engine) {
    return engine.GetOrMake<ScriptCommands>();
}

ScriptCommands& ScriptCommands::Of(Registry& registry) {
    assert(registry.engine() && "script commands are an engine's: register into an engine");
    return Of(*registry.engine());
}

Status ScriptCommands::Add(ScriptCommand command, std::source_location where) {
    RegistrationPlace place{where.file_name(), static_cast<int>(where.line())};
    if (auto it = commands_.find(command.name); it != commands_.end()) {
        // The same file and line means the same registration ran again; that succeeds and keeps
        // the existing entry.
        if (it->second.place == place)
            return {};
        return RegisteredTwice("script command '" + command.name + "'", it->second.place, place);
    }
    // The key is copied out first because moving the command into the entry would take its name
    // along.
    std::string name = command.name;
    commands_.emplace(std::move(name), Entry{std::move(command), place});
    return {};
}

const ScriptCommand* ScriptCommands::Find(std::string_view name) const {
    // Entries are never removed and map nodes don't move, so the returned pointer stays valid
    // while other commands are added.
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second.command;
}

std::vector<const ScriptCommand*> ScriptCommands::All() const {
    std::vector<const ScriptCommand*> out;
    // The map is ordered by key, so the commands come out sorted by name.
    for (auto& [name, c] : commands_) out.push_back(&c.command);
    return out;
}

Status ScriptCommands::AddStateProvider(std::string name, std::function<Value(Engine&)> provider,
                                        std::source_location where) {
    RegistrationPlace place{where.file_name(), static_cast<int>(where.line())};
    for (auto& p : providers_) {
        if (p.name != name)
            continue;
        if (p.place == place)
            return {};
        return RegisteredTwice("the '" + name + "' part of the engine state", p.place, place);
    }
    providers_.push_back({std::move(name), std::move(provider), place});
    return {};
}

Value ScriptCommands::EngineState(Engine& engine) const {
    Value state = Value::Table{};
    state.Set("scene", engine.scenes().activeSceneName());
    state.Set("frame", static_cast<int64_t>(engine.time().frameCount()));
    state.Set("time", engine.time().time());
    state.Set("realTime", engine.time().realTime());
    state.Set("timeScale", static_cast<double>(engine.time().timeScale()));
    state.Set("physicsStep", static_cast<double>(engine.time().physicsStepLength()));
    state.Set("droppedPhysicsSeconds", engine.time().droppedPhysicsSeconds());
    // Providers are called afresh on each request, in the order they were added.
    for (auto& p : providers_) state.Set(p.name, p.provide(engine));
    return state;
}

// ---------------------------------------------------------------------------------------------
// The driver

ScriptDriver::ScriptDriver(Engine& engine) : engine_(engine) {
    output_ = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        // Flushed per line so that a program reading the output through a pipe sees each line as
        // it happens.
        std::fflush(stdout);
    };
    // The engine holds this pointer until the destructor removes it, so the engine must outlive
    // the driver.
    engine_.AddSystem(this);
}

ScriptDriver::~ScriptDriver() {
    engine_.RemoveSystem(this);
}

Status ScriptDriver::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return Error{"cannot read the script " + file.string()};
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), file.string());
}

Status ScriptDriver::LoadText(std::string_view text, std::string sourceName) {
    source_ = std::move(sourceName);
    // Position and lines start over, but failures_ and failureMessages_ carry on from any script
    // loaded before.
    lines_.clear();
    next_ = 0;
    waiting_ = false;
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    std::string errors;
    while (std::getline(in, raw)) {
        ++number;
        size_t column = 0;
        auto words = SplitScriptLine(raw, &column);
        // Errors are gathered over the whole text, so one load reports every bad line, and none of
        // the script runs if there is one.
        if (!words) {
            errors += source_ + ":" + std::to_string(number) + ":" +
                      (column ? std::to_string(column) + ":" : "") + " " + words.error() + "\n";
            continue;
        }
        if (words.value().empty())
            continue;
        // OnFrameBegin uses the looked-up command without a null check and relies on this test.
        if (!ScriptCommands::Of(engine_).Find(words.value()[0])) {
            errors += source_ + ":" + std::to_string(number) + ": unknown command '" +
                      words.value()[0] + "' (\"help\" lists the commands)\n";
            continue;
        }
        lines_.push_back({number, std::move(words.value())});
    }
    if (!errors.empty()) {
        lines_.clear();
        // Drops the newline after the last message.
        errors.pop_back();
        return Error{errors};
    }
    finished_ = lines_.empty();
    return {};
}

void ScriptDriver::Emit(const std::string& line) const {
    if (output_)
        output_(line);
}

void ScriptDriver::RecordFailure(const std::string& message) {
    ++failures_;
    failureMessages_.push_back(message);
    Emit("{\"fail\":" + JsonQuote(message) + "}");
    LogError("SCRIPT: " + message);
}

void ScriptDriver::OnFrameBegin() {
    if (finished_)
        return;
    if (waiting_) {
        // The count drops once per frame start: a wait of 3 returns on the next two and goes on at
        // the third. A wait of 0 matches none of these branches and so resumes on the next frame,
        // like a wait of 1.
        if (wait_.frames > 0) {
            if (--wait_.frames > 0)
                return;
        } else if (wait_.untilReal >= 0) {
            // The small tolerance lets a clock that rounding left just short of the target count
            // as having reached it.
            if (engine_.time().realTime() + 1e-9 < wait_.untilReal)
                return;
        } else if (wait_.condition) {
            // The condition is tested before the deadline, so one that comes true on the very
            // frame of the timeout still passes. After a timeout the script moves on to the next
            // command.
            if (!wait_.condition()) {
                if (engine_.time().realTime() < wait_.conditionDeadline)
                    return;
                RecordFailure(source_ + ": timed out waiting: " + wait_.what);
            }
        }
        waiting_ = false;
        wait_ = {};
    }
    while (next_ < lines_.size() && !waiting_) {
        // next_ advances before the command runs, so after a wait the script continues with the
        // following line instead of repeating this one.
        const Line& line = lines_[next_++];
        const ScriptCommand* command = ScriptCommands::Of(engine_).Find(line.words[0]);
        std::vector<std::string> args(line.words.begin() + 1, line.words.end());
        ScriptCall call(*this, std::move(args), line.number);
        if (Status s = command->run(call); !s) {
            RecordFailure(source_ + ":" + std::to_string(line.number) + ": " + line.words[0] +
                          ": " + s.error());
        }
    }
    // A wait asked for by the last command must also run out before the script counts as finished.
    if (next_ >= lines_.size() && !waiting_) {
        finished_ = true;
        if (quitWhenFinished)
            engine_.Quit();
    }
}

void ScriptDriver::RunToEnd(int maxFrames, double frameSeconds) {
    // Reaching maxFrames is not recorded as a failure; callers tell the two endings apart with
    // finished().
    for (int i = 0; i < maxFrames && !finished_; ++i) engine_.RunFrame(frameSeconds);
}

}  // namespace sl
