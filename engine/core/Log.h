#pragma once
// The platform log: one line per message, with a level.
// Engine modules start their lines with a subsystem tag ("STORE: ", "CONTENT: ", "GL: ");
// game code writes its lines as they are ("Noreachable"). Tests read the lines through LogCapture.
// The log may be written from any thread.
#include <string>
#include <string_view>
#include <vector>

namespace sl {

enum class LogLevel { Debug, Info, Warning, Error };

// One line per message: control characters in the message (a newline in a link someone typed,
// say) are written escaped (\n, \r, \t, \xHH), so no message can split its line or forge
// another.
void Log(LogLevel level, std::string_view message);
// The message as Log writes it.
std::string EscapeLogText(std::string_view message);
inline void LogDebug(std::string_view m) {
    Log(LogLevel::Debug, m);
}
inline void LogInfo(std::string_view m) {
    Log(LogLevel::Info, m);
}
inline void LogWarning(std::string_view m) {
    Log(LogLevel::Warning, m);
}
inline void LogError(std::string_view m) {
    Log(LogLevel::Error, m);
}

// Lines below this level are not printed to stderr (they are still captured). Default: Info.
void SetLogPrintLevel(LogLevel level);
// Turns printing to stderr off or on (tests keep the terminal quiet).
void SetLogPrinting(bool print);

struct LogLine {
    LogLevel level;
    std::string message;
};

// Keeps the lines logged while it lives, the newest ones within a bound: a capture that lasts a
// whole run (the automation's "expect log") must not grow with the run's length. When a line
// would take it over either limit the oldest lines go first; the newest line is always kept.
// Captures nest.
class LogCapture {
  public:
    struct Limits {
        size_t lines = 10000;
        size_t bytes = 4u << 20;  // of message text
    };
    LogCapture() : LogCapture(Limits{}) {}
    explicit LogCapture(Limits limits);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines kept, oldest first.
    std::vector<LogLine> Lines() const;
    std::vector<std::string> Messages() const;
    // Number of lines whose message equals `message` exactly.
    int Count(std::string_view message) const;
    // True when some line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    // Lines let go to stay within the limits since the capture began (or was cleared).
    size_t dropped() const;
    void Clear();

  private:
    friend void Log(LogLevel, std::string_view);
    void Add(LogLevel level, std::string_view message);
    struct State;
    State* state_;
};

const char* LogLevelName(LogLevel level);

}  // namespace sl
