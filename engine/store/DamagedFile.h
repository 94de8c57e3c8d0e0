#pragma once
// Moving a damaged save file out of the way without losing or overwriting anything: the file (or
// whatever stands at its path) and its SQLite side files are renamed in the same folder to
// "<name>.damaged-<stamp>" ("-1", "-2", ... added when that name is taken), keeping the side
// files' suffixes so the pair can still be opened for a look.
#include <engine/core/Result.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct MovedAside {
    std::filesystem::path to;  // the new name of the file (if it was there)
    std::vector<std::filesystem::path>
        sideFiles;  // new names of the -wal/-shm/-journal files moved
};

// The side files SQLite may keep next to a database, as suffixes of its name.
inline constexpr std::string_view kStoreSideSuffixes[] = {"-wal", "-shm", "-journal"};

// Renames `file` and its side files. Side files go first, so that an interruption can never leave
// the damaged file's log next to a fresh database. Fails, moving nothing back over anything, when
// nothing is at `file` nor beside it, or the folder does not allow the rename. Side files left
// without their database are moved even when `file` itself is missing.
Result<MovedAside> MoveAside(const std::filesystem::path& file, std::string_view stamp);

// The current UTC time as "YYYYMMDD-HHMMSS", for MoveAside.
std::string DamagedStamp();

}  // namespace sl
