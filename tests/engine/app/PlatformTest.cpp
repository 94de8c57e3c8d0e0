// The link opener: what is refused and why, and that every opener started is reaped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <engine/app/Platform.h>
#include <engine/core/Log.h>

namespace sl::test {
namespace {

struct RefusalCase {
    const char* url;
    const char* reason;  // empty: opened
};

class LinkCheck : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LinkCheck, RefusesWithTheRightReason) {
    const RefusalCase& c = GetParam();
    Status s = CheckOpenableUrl(c.url);
    if (std::string(c.reason).empty()) {
        EXPECT_TRUE(s.ok()) << s.error();
    } else {
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.error().find(c.reason), std::string::npos) << s.error();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkCheck,
    ::testing::Values(RefusalCase{"https://stuntline.example/page?x=1", ""},
                      RefusalCase{"http://a.example", ""},
                      RefusalCase{"ftp://a.example/file", "only http and https"},
                      RefusalCase{"javascript:alert(1)", "only http and https"},
                      RefusalCase{"https://a.example/two words", "space"},
                      RefusalCase{"https://a.example/\nAPP: open link x", "control character"},
                      RefusalCase{"https://", "no host"}, RefusalCase{"https:///path", "no host"}));

// A refused link holding a newline stays on one log line.
TEST(OpenUrl, ARefusedLinkWithANewlineLogsOneLine) {
    SetLogPrinting(false);
    LogCapture log;
    EXPECT_FALSE(
        Platform().OpenUrl("https://a.example/\nAPP: open link https://evil.example").ok());
    auto lines = log.Messages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_NE(lines[0].find("APP: open link https://evil.example"), std::string::npos)
        << "shown, escaped: " << lines[0];
    EXPECT_NE(lines[0].find("control character"), std::string::npos) << lines[0];
}

// Children of this process that have ended and were never waited for.
int Zombies() {
    int count = 0;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...: the command may hold spaces, so read after the last ')'.
        auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        count += state == "Z" && ppid == self;
    }
    closedir(proc);
    return count;
}

TEST(OpenUrl, EveryOpenerStartedIsReaped) {
    SetLogPrinting(false);
    // An opener that takes a moment, as a real one that hands the link to a browser does.
    char path[] = "/tmp/stuntline-opener-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string body = "#!/bin/sh\nsleep 0.05\n";
    ASSERT_EQ(write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
    close(fd);
    chmod(path, 0700);
    Platform platform;
    platform.SetLinkOpener(path);
    platform.SetOpensLinks(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(platform.OpenUrl("https://a.example/" + std::to_string(i)).ok());
    // The openers end at once; give the reaper a moment, then none may be left.
    int left = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the openers have ended
    for (int tries = 0; tries < 100 && left != 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = Zombies();
    }
    EXPECT_EQ(left, 0) << "openers left as zombies";
    unlink(path);
}

}  // namespace
}  // namespace sl::test
