#pragma once
// The content check behind `stuntline --check-content`: loads every scene and prefab under a
// content folder, and every asset they reference, without building anything.
#include <filesystem>
#include <iosfwd>
#include <vector>

#include <engine/content/ContentError.h>
#include <engine/core/Result.h>

namespace sl {

// Every problem in content/scenes/*.toml and content/prefabs/**/*.toml (each once), or an error
// when the folder itself is missing. Component types and asset loaders must be registered.
// Uses `contentRoot` as the asset root while it runs.
Result<std::vector<ContentError>> CheckContent(const std::filesystem::path& contentRoot);

// Prints one line per problem and a summary to `out`; returns the process exit code (0 when the
// content is sound).
int RunContentCheck(const std::filesystem::path& contentRoot, std::ostream& out);

}  // namespace sl
