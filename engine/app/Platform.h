#pragma once
// engine/app: the application's services to game code: quit, open a link, the application
// identifier, internet reachability and the target frame rate.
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

class Platform {
  public:
    // Ends the engine's run at the end of the current frame.
    static void Quit(Engine& engine);

    // Opens an http or https link in the user's browser; anything else is refused with a log line.
    static Status OpenUrl(std::string_view url);
    // Whether OpenUrl starts the system opener (off in headless runs and tests: links are logged).
    static void SetOpensLinks(bool open);
    // The program OpenUrl starts with the link as its one argument (default "xdg-open"). Each
    // started opener is waited for off the main thread, so none is left behind as a zombie.
    static void SetLinkOpener(std::string program);
    // Every link asked for in this run, accepted or refused, in order (a refused one over
    // kMaxUrlLength as its cut, quoted form).
    static const std::vector<std::string>& requestedUrls();
    static void ClearRequestedUrls();

    static const std::string& applicationIdentifier();
    static void SetApplicationIdentifier(std::string id);

    // From the machine's network interfaces unless overridden (--offline, scripts, tests).
    static InternetReachability internetReachability();
    static bool IsOnline() { return internetReachability() != InternetReachability::NotReachable; }
    static void SetReachabilityOverride(std::optional<InternetReachability> value);

    // -1: no cap (the display's refresh rate where vsync is on).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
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
