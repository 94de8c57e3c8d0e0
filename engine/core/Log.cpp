/*
 * Takes log lines from any thread, makes each one safe to show on a single line, hands it to the
 * live captures and then prints it to stderr if it passes the print settings. Captures join a
 * global list when constructed and leave it when destroyed. One mutex guards that list and another
 * guards each capture's lines; Log takes the list mutex first and the capture's second, while the
 * readers take just the second.
 */
#include <engine/core/Log.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace sl {

struct LogCapture::State {
    explicit State(Limits l) : limits(l) {}
    mutable std::mutex mutex;
    Limits limits;
    std::deque<LogLine> lines;
    // Goes up and down with `lines`, so the byte limit is checked without summing the messages.
    size_t bytes = 0;  // message text held in `lines`
    size_t dropped = 0;
};

namespace {
std::mutex gCapturesMutex;
// Not owned: each capture adds and removes itself under gCapturesMutex.
std::vector<LogCapture*> gCaptures;
std::atomic<int> gPrintLevel{static_cast<int>(LogLevel::Info)};
std::atomic<bool> gPrinting{true};
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void SetLogPrintLevel(LogLevel level) {
    gPrintLevel = static_cast<int>(level);
}
void SetLogPrinting(bool print) {
    gPrinting = print;
}

std::string EscapeLogText(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        // Unsigned, so the bytes of UTF-8 text (0x80 and up) don't turn negative and pass for
        // control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\x";
                    // High digit first: byte 0x1b gives 1 and then b, written \x1b.
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

void Log(LogLevel level, std::string_view raw) {
    const bool plain = std::none_of(raw.begin(), raw.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    // Declared out here because `message` may view it until the end of the function; a plain
    // message skips the copy.
    std::string escaped;
    if (!plain)
        escaped = EscapeLogText(raw);
    const std::string_view message = plain ? raw : std::string_view(escaped);
    {
        std::lock_guard lock(gCapturesMutex);
        for (LogCapture* c : gCaptures) c->Add(level, message);
    }
    // Levels compare by their enum order, so with the default Info (1) a Debug line (0) is
    // captured but not printed.
    if (gPrinting && static_cast<int>(level) >= gPrintLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
}

LogCapture::LogCapture(Limits limits) : state_(new State(limits)) {
    std::lock_guard lock(gCapturesMutex);
    gCaptures.push_back(this);
}

LogCapture::~LogCapture() {
    {
        std::lock_guard lock(gCapturesMutex);
        // Once this is off the list under the lock, no Log call can still be inside Add, so the
        // state can be deleted.
        gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
    }
    delete state_;
}

void LogCapture::Add(LogLevel level, std::string_view message) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    // With a 10 byte limit and messages of 4 and 5 held, a new one of 3 would make 12; dropping
    // the 4 leaves 8. A message over the limit by itself empties the list, which ends the loop,
    // and is then kept alone.
    while (!s.lines.empty() &&
           (s.lines.size() + 1 > s.limits.lines || s.bytes + message.size() > s.limits.bytes)) {
        s.bytes -= s.lines.front().message.size();
        s.lines.pop_front();
        ++s.dropped;
    }
    s.lines.push_back({level, std::string(message)});
    s.bytes += message.size();
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return {state_->lines.begin(), state_->lines.end()};
}

size_t LogCapture::dropped() const {
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    out.reserve(state_->lines.size());
    for (auto& l : state_->lines) out.push_back(l.message);
    return out;
}

int LogCapture::Count(std::string_view message) const {
    // Kept messages are in escaped form, so a logged newline matches a backslash and an n here,
    // not a newline character.
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                          [&](const LogLine& l) { return l.message == message; }));
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const LogLine& l) {
        return l.message.find(fragment) != std::string::npos;
    });
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
    state_->bytes = 0;
    state_->dropped = 0;
}

}  // namespace sl
