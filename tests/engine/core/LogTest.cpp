// One line per message: control characters are written escaped.
#include <gtest/gtest.h>

#include <engine/core/Log.h>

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

}  // namespace
}  // namespace sl::test
