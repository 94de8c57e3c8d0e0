// One line per message: control characters are written escaped.
#include <gtest/gtest.h>

#include <engine/core/Log.h>

#include <string>
#include <vector>

namespace sl::test {
namespace {

TEST(Log, ControlCharactersAreEscaped) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"two\nlines", "two\\nlines"},
        {"cr\rand tab\t", "cr\\rand tab\\t"},
        {std::string("nul\0bell\x07 del\x7f", 14), "nul\\x00bell\\x07 del\\x7f"},
        {"utf-8 stays: \xc3\xa9", "utf-8 stays: \xc3\xa9"},
    };
    SetLogPrinting(false);
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeLogText(c.in), c.out);
        LogCapture log;
        LogInfo(c.in);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], c.out);
    }
}

// A capture keeps the newest lines within its limits, so a run-long one stays bounded; what it let
// go is neither listed nor found.
TEST(LogCapture, KeepsTheNewestLinesWithinItsLimits) {
    SetLogPrinting(false);
    struct Case {
        const char* what;
        LogCapture::Limits limits;
        std::vector<std::string> logged;
        std::vector<std::string> kept;
    };
    const std::string big(100, 'x');
    const Case cases[] = {
        {"within both limits", {4, 100}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"over the line limit", {3, 100}, {"a", "b", "c", "d", "e"}, {"c", "d", "e"}},
        {"over the byte limit", {10, 6}, {"aaa", "bbb", "ccc"}, {"bbb", "ccc"}},
        {"a line longer than the byte limit alone is kept", {10, 50}, {"a", big}, {big}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log(c.limits);
        for (const std::string& line : c.logged) LogInfo(line);
        EXPECT_EQ(log.Messages(), c.kept);
        EXPECT_EQ(log.dropped(), c.logged.size() - c.kept.size());
        for (size_t i = 0; i < c.logged.size() - c.kept.size(); ++i) {
            EXPECT_EQ(log.Count(c.logged[i]), 0) << c.logged[i];
        }
        EXPECT_TRUE(log.Contains(c.kept.back()));
    }
}

// A long run through a default capture stays within the default limits and still has the newest
// line.
TEST(LogCapture, ADefaultCaptureDoesNotGrowWithTheRun) {
    SetLogPrinting(false);
    LogCapture log;
    const LogCapture::Limits limits;
    const size_t logged = limits.lines * 3;
    for (size_t i = 0; i < logged; ++i) LogDebug("STORE: line " + std::to_string(i));
    EXPECT_EQ(log.Lines().size(), limits.lines);
    EXPECT_EQ(log.dropped(), logged - limits.lines);
    EXPECT_EQ(log.Count("STORE: line " + std::to_string(logged - 1)), 1);
    EXPECT_EQ(log.Count("STORE: line 0"), 0);
    log.Clear();
    EXPECT_EQ(log.dropped(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace sl::test
