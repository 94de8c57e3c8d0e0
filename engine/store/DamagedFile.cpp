#include <engine/store/DamagedFile.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace sl {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// Renames without ever replacing what is at `to`. Returns 0 or an errno value.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifndef __EMSCRIPTEN__  // a page's file system has no renameat2; the check below serves it alone
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // The file system cannot rename without replacing: check first. The folder is the game's own,
    // so nothing else races for these names.
    if (Exists(to))
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Makes the renames themselves durable.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string DamagedStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

Result<MovedAside> MoveAside(const fs::path& file, std::string_view stamp) {
    std::vector<std::string_view> present;
    for (std::string_view suffix : kStoreSideSuffixes) {
        if (Exists(WithSuffix(file, suffix)))
            present.push_back(suffix);
    }
    const bool mainPresent = Exists(file);
    if (!mainPresent && present.empty())
        return Error{"nothing to move aside at " + file.string()};

    const std::string base = file.string() + ".damaged-" + std::string(stamp);
    for (int n = 0; n < 1000; ++n) {
        fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        bool taken = Exists(target);
        for (std::string_view suffix : kStoreSideSuffixes)
            taken = taken || Exists(WithSuffix(target, suffix));
        if (taken)
            continue;

        MovedAside moved{target, {}};
        int err = 0;
        for (std::string_view suffix : present) {
            err = RenameNoReplace(WithSuffix(file, suffix), WithSuffix(target, suffix));
            if (err != 0)
                break;
            moved.sideFiles.push_back(WithSuffix(target, suffix));
        }
        if (err == 0 && mainPresent)
            err = RenameNoReplace(file, target);
        if (err == 0) {
            SyncFolder(file.parent_path());
            return moved;
        }
        // Put back the side files already moved, so the damaged set stays together.
        for (size_t i = 0; i < moved.sideFiles.size(); ++i) {
            RenameNoReplace(moved.sideFiles[i], WithSuffix(file, present[i]));
        }
        if (err != EEXIST) {
            return Error{"could not rename " + file.string() + " to " + target.string() + ": " +
                         std::strerror(err)};
        }
    }
    return Error{"no free name to move " + file.string() + " aside"};
}

}  // namespace sl
