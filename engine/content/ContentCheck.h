#pragma once
// The content check behind `stuntline --check-content`: loads every scene and prefab under a
// content folder, and every asset they reference, without building anything.
#include <filesystem>
#include <iosfwd>
#include <vector>

#include <engine/content/ContentError.h>
#include <engine/core/Result.h>

namespace sl {

class Engine;

// Every problem in content/scenes/*.toml and content/prefabs/**/*.toml (each once), or an error
// when the folder itself is missing. `engine`'s component types and asset loaders read the files;
// its asset root is `contentRoot` while the check runs and is put back after.
Result<std::vector<ContentError>> CheckContent(Engine& engine,
                                               const std::filesystem::path& contentRoot);

// Prints one line per problem and a summary to `out`; returns the process exit code (0 when the
// content is sound).
int RunContentCheck(Engine& engine, const std::filesystem::path& contentRoot, std::ostream& out);

}  // namespace sl
