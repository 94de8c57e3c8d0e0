// A settings file that is a pipe is refused at once instead of blocking the reader forever; a
// value outside its range is refused alone, with its place, and its default kept.
#include <engine/app/Settings.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <engine/core/Log.h>

namespace sl {
namespace {

// Nothing ever opens this pipe for writing, so a plain open for reading would wait for a writer.
// If the check for a regular file went missing, the test would hang rather than fail.
TEST(SettingsFile, APipeIsRefused) {
    const auto pipe = std::filesystem::temp_directory_path() /
                      ("sl_settings_pipe_" + std::to_string(::getpid()) + ".toml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto loaded = Settings::Load(pipe);
    // Removed before the assertions, so a failing one does not leave the pipe behind in the
    // temporary directory.
    std::filesystem::remove(pipe);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("not a regular file"), std::string::npos) << loaded.error();
}

TEST(SettingsFile, AnIntegerOutsideItsRangeKeepsItsDefaultAndSaysWhere) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("sl_settings_range_" + std::to_string(::getpid()) + ".toml");
    {
        // The inner scope closes the stream, which flushes the text to disk before the load reads
        // it.
        std::ofstream out(file);
        out << "[window]\n"
               "width = 99999999999\n"
               "height = 900\n"
               "targetFrameRate = 59.5\n";
    }
    auto loaded = Settings::Load(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const Settings& s = loaded.value();
    // Capturing starts after the load, so the count at the end covers just the range checks made
    // by the getters.
    LogCapture log;
    EXPECT_EQ(s.GetIntIn("window.width", 16, 16384, 1280), 1280);
    // The place is line and column, both counted from 1: the number follows "width = " on the
    // second line, hence 2:9.
    EXPECT_TRUE(log.Contains(file.string() +
                             ":2:9: window.width: expected an integer from 16 to 16384, found "
                             "99999999999; using 1280"))
        << (log.Messages().empty() ? "" : log.Messages().back());
    EXPECT_EQ(s.GetIntIn("window.height", 16, 16384, 720), 900) << "the good value beside it";
    EXPECT_EQ(s.GetIntIn("window.targetFrameRate", -1, 1000, 60), 60);
    EXPECT_TRUE(
        log.Contains(":4:19: window.targetFrameRate: expected an integer from -1 to "
                     "1000, found a fraction; using 60"));
    EXPECT_EQ(s.GetIntIn("window.missing", 0, 10, 7), 7);
    EXPECT_EQ(log.Lines().size(), 2u) << "a missing key is no mistake";
}

}  // namespace
}  // namespace sl
