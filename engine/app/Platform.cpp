/*
 * Platform services with a browser branch and a POSIX branch. OpenUrl records each request, has
 * CheckOpenableUrl judge it, and passes it to the browser or a child process only when link
 * opening is on. Reachability comes from the override if one is set, otherwise it is worked out
 * afresh on each call.
 */
#include <engine/app/Platform.h>

#ifdef __EMSCRIPTEN__
#include <engine/app/internal/BrowserPlatform.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#endif

#include <cctype>
#include <cstring>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace sl {

namespace {
// Reachable here means that an interface is up with an IPv4 or IPv6 address, not that a host on
// the internet answers.
InternetReachability FromInterfaces() {
#ifdef __EMSCRIPTEN__
    // A page sees no interfaces; the browser knows whether it is online, not over which link.
    return browser::IsOnline() ? InternetReachability::ViaLocalAreaNetwork
                               : InternetReachability::NotReachable;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return InternetReachability::NotReachable;
    bool lan = false;
    bool carrier = false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs can list interfaces without an address, so the pointer is tested before the
        // family is read. Loopback is skipped because it is up on an offline machine too.
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        // Mobile data links come up as point-to-point interfaces (rmnet, ppp, wwan).
        if (i->ifa_flags & IFF_POINTOPOINT) {
            carrier = true;
        } else {
            lan = true;
        }
    }
    freeifaddrs(list);
    // A local network wins when both kinds are up.
    if (lan)
        return InternetReachability::ViaLocalAreaNetwork;
    if (carrier)
        return InternetReachability::ViaCarrierDataNetwork;
    return InternetReachability::NotReachable;
#endif
}
}  // namespace

Platform& Platform::Of(Engine& engine) {
    return engine.GetOrMake<Platform>();
}

void Platform::Quit() {
    if (engine_)
        engine_->Quit();
}

Status CheckOpenableUrl(std::string_view url) {
    if (url.size() > kMaxUrlLength)
        return Error{"a link is at most " + std::to_string(kMaxUrlLength) + " bytes"};
    std::string_view rest;
    if (url.substr(0, 8) == "https://") {
        rest = url.substr(8);
    } else if (url.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else {
        return Error{"only http and https links are opened"};
    }
    for (char c : url) {
        // Where char is signed, bytes of UTF-8 text from 0x80 up would be negative and pass for
        // control characters below 0x20.
        unsigned char u = static_cast<unsigned char>(c);
        if (u == ' ')
            return Error{"the link contains a space (write it as %20)"};
        if (u < 0x20 || u == 0x7f)
            return Error{"the link contains a control character"};
    }
    if (rest.empty() || rest.front() == '/')
        return Error{"the link names no host"};
    return {};
}

// The cut counts source bytes before escaping, so the result can be longer than `keep`: a newline,
// one byte, becomes the four characters \x0a. The closing note appears only when something was
// cut.
std::string QuotedForLog(std::string_view text, size_t keep) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    const std::string_view shown = text.substr(0, keep);
    for (char c : shown) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
    if (shown.size() < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

Status Platform::OpenUrl(std::string_view url) {
    // Tested before the link is stored, so an oversized one is never kept whole in requested_.
    if (url.size() > kMaxUrlLength) {
        requested_.push_back(QuotedForLog(url));
        LogWarning("APP: refused to open " + QuotedForLog(url) + ": a link is at most " +
                   std::to_string(kMaxUrlLength) + " bytes");
        return Error{"the link is longer than " + std::to_string(kMaxUrlLength) + " bytes"};
    }
    requested_.emplace_back(url);
    if (Status ok = CheckOpenableUrl(url); !ok) {
        LogWarning("APP: refused to open " + QuotedForLog(url) + ": " + ok.error());
        return ok;
    }
    // Past the check the link holds no control characters, so it can be logged unquoted on one
    // line.
    LogInfo("APP: open link " + std::string(url));
    // Success here means accepted, not opened.
    if (!opensLinks_)
        return {};
#ifdef __EMSCRIPTEN__
    if (!browser::OpenInNewTab(std::string(url)))
        return Error{"the browser did not open a new tab"};
    return {};
#else
    std::string arg(url);
    std::string program = linkOpener_;
    // posix_spawnp wants writable strings and a null at the end of the list, hence the local
    // copies of program and link.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        LogWarning("APP: could not start " + program + " for the link");
        return Error{"could not start the system opener"};
    }
    // The opener may take a while (it can start the browser itself): wait for it on a thread of
    // its own, so that it is reaped whenever it ends and the game never waits.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt waitpid before the child ends; only that case is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
#endif
}

InternetReachability Platform::internetReachability() const {
    if (reachabilityOverride_)
        return *reachabilityOverride_;
    return FromInterfaces();
}

}  // namespace sl
