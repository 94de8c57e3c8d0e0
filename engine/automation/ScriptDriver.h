#pragma once
// engine/automation: runs the game from a text file of commands, one per line, so that
// end-to-end tests and bug reports can drive a run. The driver is an EngineSystem: each frame it
// runs commands until one waits. Modules add their own commands to the ScriptCommands table.
// The driver only acts through the same operations a player or game code has.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Registry.h>
#include <engine/core/Result.h>
#include <engine/core/Value.h>

namespace sl {

class ScriptDriver;

// One command line being run.
class ScriptCall {
  public:
    ScriptCall(ScriptDriver& driver, std::vector<std::string> args, int line)
        : driver_(driver), args_(std::move(args)), line_(line) {}

    // Words after the command name; quoted words keep their spaces.
    const std::vector<std::string>& args() const { return args_; }
    size_t count() const { return args_.size(); }
    const std::string& Arg(size_t i) const;
    Result<double> Number(size_t i) const;
    Result<int64_t> Integer(size_t i) const;
    // A word as a value: true/false, an integer, a number, "a string", [a, list], or a bare word.
    Value ValueAt(size_t i) const;
    // All words from i on joined by spaces.
    std::string Rest(size_t i) const;
    // The word at i as an object path: quotes round a path that holds spaces taken off.
    std::string PathArg(size_t i) const;
    // The object that path names, inactive objects included; an error says that the path is
    // missing or names no object.
    Result<Object*> ObjectArg(size_t i) const;
    int line() const { return line_; }

    Engine& engine() const;
    ScriptDriver& driver() const { return driver_; }

    // The command waits before the next one runs.
    void WaitFrames(int frames);
    void WaitRealSeconds(double seconds);
    // Checked once a frame; an error or timeout fails the run.
    void WaitUntil(std::function<bool()> condition, double timeoutSeconds, std::string what);

    // Writes one JSON line to the run's output.
    void Print(const std::string& jsonLine) const;
    // Records a failed expectation (the run goes on and exits non-zero).
    void Fail(const std::string& message) const;

  private:
    ScriptDriver& driver_;
    std::vector<std::string> args_;
    int line_;
};

struct ScriptCommand {
    std::string name;
    std::string usage;  // "wait SECONDS"
    std::string help;
    std::function<Status(ScriptCall&)> run;
};

// An engine's script commands (made with it, by the modules' Register functions).
class ScriptCommands {
  public:
    static ScriptCommands& Of(Engine& engine);
    // The commands of the engine being registered into.
    static ScriptCommands& Of(Registry& registry);
    // Fails, keeping the first, when another place has added a command of that name.
    Status Add(ScriptCommand command, std::source_location where = std::source_location::current());
    const ScriptCommand* Find(std::string_view name) const;
    std::vector<const ScriptCommand*> All() const;

    // Values for "dump engine": each provider adds a part under its name (the game adds its play
    // state, the ad layer what it has shown, ...).
    Status AddStateProvider(std::string name, std::function<Value(Engine&)> provider,
                            std::source_location where = std::source_location::current());
    Value EngineState(Engine& engine) const;

  private:
    struct Entry {
        ScriptCommand command;
        RegistrationPlace place;
    };
    struct Provider {
        std::string name;
        std::function<Value(Engine&)> provide;
        RegistrationPlace place;
    };
    std::map<std::string, Entry, std::less<>> commands_;
    std::vector<Provider> providers_;
};

class ScriptDriver final : public EngineSystem {
  public:
    explicit ScriptDriver(Engine& engine);
    ~ScriptDriver() override;

    Status LoadFile(const std::filesystem::path& file);
    Status LoadText(std::string_view text, std::string sourceName = "script");

    // Where JSON lines and failures go (stdout by default).
    void SetOutput(std::function<void(const std::string&)> out) { output_ = std::move(out); }

    bool finished() const { return finished_; }
    int failures() const { return failures_; }
    const std::vector<std::string>& failureMessages() const { return failureMessages_; }
    // Quit the engine when the script ends (the app's --script run does).
    bool quitWhenFinished = true;

    SystemPhase phase() const override { return SystemPhase::Automation; }
    void OnFrameBegin() override;
    Engine& engine() const { return engine_; }

    // Runs until the script ends or `maxFrames` frames have passed (tests).
    void RunToEnd(int maxFrames = 100000, double frameSeconds = 1.0 / 60.0);

  private:
    friend class ScriptCall;
    struct Line {
        int number;
        std::vector<std::string> words;
    };
    struct WaitState {
        int frames = 0;
        double untilReal = -1;
        std::function<bool()> condition;
        double conditionDeadline = 0;
        std::string what;
    };
    void Emit(const std::string& line) const;
    void RecordFailure(const std::string& message);

    Engine& engine_;
    std::string source_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    WaitState wait_;
    bool waiting_ = false;
    bool finished_ = true;
    int failures_ = 0;
    std::vector<std::string> failureMessages_;
    std::function<void(const std::string&)> output_;
};

// Lists nest at most this deep; deeper text is refused where the script is read.
inline constexpr int kMaxScriptListDepth = 64;

// Splits a command line into words: spaces separate, "double quotes" and [brackets] group,
// '#' starts a comment outside quotes. On an error, `errorColumn` (when given) gets the 1-based
// column it was found at.
Result<std::vector<std::string>> SplitScriptLine(std::string_view line,
                                                 size_t* errorColumn = nullptr);
// A word as a Value (see ScriptCall::ValueAt). A list nested deeper than kMaxScriptListDepth stays
// a plain string at that depth.
Value ParseScriptValue(std::string_view word);

// Finds a component by "Type" (the first active one of that registered type) or "path:Type"
// (on the object at that path, active or not).
Result<Component*> FindScriptTarget(Engine& engine, std::string_view target);

}  // namespace sl

// Adds a command, in a module's registration function that has a `Registry& registry` and a
// `ScriptCommands& commands`.
#define SL_SCRIPT_COMMAND(Name, Usage, Help, ...) \
    registry.Check(commands.Add({Name, Usage, Help, __VA_ARGS__}))
