#pragma once
// engine/app: the application's services to game code: quit, open a link, the application
// identifier, internet reachability and the target frame rate. Each engine has its own.
// Links never go through a shell: only http and https are opened, by the system opener started
// with an argument vector. Headless runs only log them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/core/Result.h>

namespace sl {

class Engine;

enum class InternetReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// One engine's platform services (Platform::Of(engine), made with the engine's first use): a new
// engine starts with links off, none asked for, no reachability override and no frame-rate cap.
// A Platform made alone (tests) has no engine to quit.
class Platform {
  public:
    Platform() = default;
    explicit Platform(Engine& engine) : engine_(&engine) {}
    static Platform& Of(Engine& engine);

    // Ends the engine's run at the end of the current frame.
    void Quit();

    // Opens an http or https link in the user's browser; anything else is refused with a log line.
    Status OpenUrl(std::string_view url);
    // Whether OpenUrl starts the system opener (off in headless runs and tests: links are logged).
    void SetOpensLinks(bool open) { opensLinks_ = open; }
    // The program OpenUrl starts with the link as its one argument (default "xdg-open"). Each
    // started opener is waited for off the main thread, so none is left behind as a zombie.
    void SetLinkOpener(std::string program) { linkOpener_ = std::move(program); }
    // Every link asked for in this run, accepted or refused, in order (a refused one over
    // kMaxUrlLength as its cut, quoted form).
    const std::vector<std::string>& requestedUrls() const { return requested_; }

    const std::string& applicationIdentifier() const { return applicationId_; }
    void SetApplicationIdentifier(std::string id) { applicationId_ = std::move(id); }

    // From the machine's network interfaces unless overridden (--offline, scripts, tests).
    InternetReachability internetReachability() const;
    bool IsOnline() const { return internetReachability() != InternetReachability::NotReachable; }
    void SetReachabilityOverride(std::optional<InternetReachability> value) {
        reachabilityOverride_ = value;
    }

    // -1: no cap (the display's refresh rate where vsync is on).
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  private:
    Engine* engine_ = nullptr;
    bool opensLinks_ = false;
    std::string linkOpener_ = "xdg-open";
    std::vector<std::string> requested_;
    std::string applicationId_ = "com.stuntline.game";
    std::optional<InternetReachability> reachabilityOverride_;
    int targetFrameRate_ = -1;
};

// Links longer than this are refused: no browser or store link needs more, and a link comes from
// content or settings that may not be ours.
inline constexpr size_t kMaxUrlLength = 2048;

// Ok for an http(s) link with a host, no whitespace or control characters, and at most
// kMaxUrlLength bytes; otherwise the reason it is refused.
Status CheckOpenableUrl(std::string_view url);
inline bool IsOpenableUrl(std::string_view url) {
    return CheckOpenableUrl(url).ok();
}

// Text from outside as it goes into a log line: in double quotes, control bytes, quotes and
// backslashes escaped, cut after `keep` bytes with the full length said.
std::string QuotedForLog(std::string_view text, size_t keep = 200);

}  // namespace sl
