#pragma once
// A fresh folder per test, removed afterwards, and small file helpers for crafting save files.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace sl::test {

class StoreTestDir {
  public:
    StoreTestDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sl_store_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        root_ = pattern;
    }
    ~StoreTestDir() {
        std::error_code ec;
        // A test may have left read-only or foreign-owned entries; removal still works as root or
        // owner of the folder.
        std::filesystem::remove_all(root_, ec);
    }
    StoreTestDir(const StoreTestDir&) = delete;
    StoreTestDir& operator=(const StoreTestDir&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(const std::string& name) const { return root_ / name; }

  private:
    std::filesystem::path root_;
};

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path WithSuffix(std::filesystem::path p, const std::string& suffix) {
    p += suffix;
    return p;
}

// Runs the store as an ordinary user, for whom a mode-000 file really is unreadable.
class AsOrdinaryUser {
  public:
    explicit AsOrdinaryUser(bool wanted) {
        if (!wanted || ::geteuid() != 0)
            return;
        gid_ = ::getegid();
        active_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        EXPECT_TRUE(active_) << "could not drop to an ordinary user";
    }
    ~AsOrdinaryUser() {
        if (!active_)
            return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(gid_), 0);
    }

  private:
    bool active_ = false;
    gid_t gid_ = 0;
};

}  // namespace sl::test
