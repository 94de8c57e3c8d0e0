// A settings file that is a pipe is refused at once instead of blocking the reader forever.
#include <engine/app/Settings.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

namespace sl {
namespace {

TEST(SettingsFile, APipeIsRefused) {
    const auto pipe = std::filesystem::temp_directory_path() /
                      ("sl_settings_pipe_" + std::to_string(::getpid()) + ".toml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto loaded = Settings::Load(pipe);
    std::filesystem::remove(pipe);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("not a regular file"), std::string::npos) << loaded.error();
}

}  // namespace
}  // namespace sl
