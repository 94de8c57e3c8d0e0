/*
 * Runs scene and prefab files through a SceneFilePlan up to the end of its check and gathers the
 * errors in one list; no objects are built. The plans read with the given engine's types and
 * loaders, so the engine's asset root is moved to the checked folder for that time.
 * RunContentCheck prints the list and turns it into an exit code.
 */
#include <engine/content/ContentCheck.h>

#include <algorithm>
#include <ostream>
#include <unordered_set>

#include <engine/content/SceneFilePlan.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>

namespace sl {

namespace {
// The .toml files under `dir`. One that is not a regular file (a pipe would block the reader) or
// is a link out of the content folder is not read; it goes to `refused` when that is given.
std::vector<std::filesystem::path> TomlFiles(const std::filesystem::path& root,
                                             const std::filesystem::path& dir, bool recursive,
                                             std::vector<ContentError>* refused = nullptr) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return out;
    auto add = [&](const std::filesystem::directory_entry& e) {
        std::error_code fileEc;
        // An entry whose status cannot be read counts as neither folder nor regular file, so it
        // ends up refused.
        if (e.path().extension() != ".toml" || e.is_directory(fileEc))
            return;
        const char* problem = !e.is_regular_file(fileEc) ? "not a regular file"
                              : !RealPathIsInside(e.path(), root)
                                  ? "a link that leads out of the content folder"
                                  : nullptr;
        if (!problem) {
            out.push_back(e.path());
        } else if (refused) {
            refused->push_back(
                {{e.path().generic_string(), 1, 1},
                 std::string(problem) + ": expected a regular file inside the content folder"});
        }
    };
    if (recursive) {
        for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) add(e);
    } else {
        for (auto& e : std::filesystem::directory_iterator(dir, ec)) add(e);
    }
    // Directory iteration has no set order; sorting keeps the report the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Puts the asset root back when the check is over.
class RootSwitch {
  public:
    explicit RootSwitch(Assets& assets, const std::filesystem::path& root)
        : assets_(assets), previous_(assets.root()) {
        if (previous_ != root)
            assets_.SetRoot(root);
    }
    // Runs on each way out of CheckContent, an exception included; `assets_` must outlive this
    // object.
    ~RootSwitch() {
        if (assets_.root() != previous_)
            assets_.SetRoot(previous_);
    }

  private:
    Assets& assets_;
    std::filesystem::path previous_;
};
}  // namespace

Result<std::vector<ContentError>> CheckContent(Engine& engine,
                                               const std::filesystem::path& contentRoot) {
    std::error_code ec;
    if (!std::filesystem::is_directory(contentRoot, ec)) {
        return Error{"no content folder at " + contentRoot.generic_string()};
    }
    // Must come before the first plan, whose asset references load through engine.assets().
    RootSwitch root(engine.assets(), contentRoot);
    std::vector<ContentError> all;
    std::unordered_set<std::string> seen;
    auto check = [&](const std::filesystem::path& file, SceneFilePlan::Kind kind) {
        auto plan = SceneFilePlan::FromFile(engine, file, kind);
        plan->PrepareAll();
        // A prefab used by several scenes reports its problems once.
        for (const ContentError& e : plan->errors()) {
            // The key holds place and message, so the same mistake written at two places is still
            // listed twice.
            if (seen.insert(e.ToString()).second)
                all.push_back(e);
        }
    };
    // Scenes go first, so a shared prefab's problem is listed with the first scene that meets it.
    for (const auto& file : TomlFiles(contentRoot, contentRoot / "scenes", false, &all))
        check(file, SceneFilePlan::Kind::Scene);
    for (const auto& file : TomlFiles(contentRoot, contentRoot / "prefabs", true, &all))
        check(file, SceneFilePlan::Kind::Prefab);
    return all;
}

int RunContentCheck(Engine& engine, const std::filesystem::path& contentRoot, std::ostream& out) {
    auto result = CheckContent(engine, contentRoot);
    if (!result) {
        out << "CONTENT: " << result.error() << "\n";
        return 1;
    }
    for (const ContentError& e : result.value()) out << e.ToString() << "\n";
    // Counts again without a `refused` list: a refused file adds to the problems but not to the
    // files checked. Two good scenes beside a pipe named x.toml print 2 scenes and 1 problem.
    size_t scenes = TomlFiles(contentRoot, contentRoot / "scenes", false).size();
    size_t prefabs = TomlFiles(contentRoot, contentRoot / "prefabs", true).size();
    out << "CONTENT: " << scenes << " scene(s) and " << prefabs << " prefab(s) checked, "
        << result.value().size() << " problem(s)\n";
    return result.value().empty() ? 0 : 1;
}

}  // namespace sl
