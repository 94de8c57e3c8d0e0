#include <engine/core/Log.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace sl {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

namespace {
std::mutex gCapturesMutex;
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
    std::string escaped;
    if (!plain)
        escaped = EscapeLogText(raw);
    const std::string_view message = plain ? raw : std::string_view(escaped);
    {
        std::lock_guard lock(gCapturesMutex);
        for (LogCapture* c : gCaptures) c->Add(level, message);
    }
    if (gPrinting && static_cast<int>(level) >= gPrintLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
}

LogCapture::LogCapture() : state_(new State) {
    std::lock_guard lock(gCapturesMutex);
    gCaptures.push_back(this);
}

LogCapture::~LogCapture() {
    {
        std::lock_guard lock(gCapturesMutex);
        gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
    }
    delete state_;
}

void LogCapture::Add(LogLevel level, std::string_view message) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back({level, std::string(message)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    out.reserve(state_->lines.size());
    for (auto& l : state_->lines) out.push_back(l.message);
    return out;
}

int LogCapture::Count(std::string_view message) const {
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
}

}  // namespace sl
