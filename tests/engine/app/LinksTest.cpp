// Links from content and settings: only short http(s) links open, and a refused one goes into the
// log quoted and cut, so a hostile link can neither flood the log nor forge lines in it.
#include <engine/app/Platform.h>
#include <engine/core/Log.h>

#include <gtest/gtest.h>

namespace sl {
namespace {

TEST(Links, LengthIsCappedAndRefusalsAreLoggedQuotedAndCut) {
    SetLogPrinting(false);
    Platform platform;
    const std::string base = "https://example.org/";
    const std::string longest = base + std::string(kMaxUrlLength - base.size(), 'a');
    const std::string huge = base + std::string(2 * 1024 * 1024, 'a');
    struct Case {
        std::string url;
        bool opened;
        const char* logged;  // a piece of its log line
    };
    const Case cases[] = {
        {longest, true, "APP: open link https://example.org/aaa"},
        {longest + "a", false, "... (2049 bytes)"},
        {huge, false, "... (2097172 bytes)"},
        {"javascript:alert(1)\nAPP: forged line", false,
         "\"javascript:alert(1)\\x0aAPP: forged line\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        LogCapture log;
        EXPECT_EQ(platform.OpenUrl(c.url).ok(), c.opened);
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string line = log.Lines().front().message;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line.substr(0, 300);
        EXPECT_LE(line.size(), c.opened ? kMaxUrlLength + 64 : 400u) << "a refused link is cut";
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_LE(platform.requestedUrls()[2].size(), 400u)
        << "the record of links asked for is cut too";
    EXPECT_FALSE(IsOpenableUrl(huge));
    EXPECT_TRUE(IsOpenableUrl(longest));
    SetLogPrinting(true);
}

}  // namespace
}  // namespace sl
