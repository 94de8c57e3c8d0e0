#include <engine/content/FileSceneSource.h>

#include <engine/content/SceneFilePlan.h>
#include <engine/core/Assets.h>

namespace sl {

namespace {
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}
}  // namespace

FileSceneSource::FileSceneSource(std::filesystem::path scenesDir)
    : scenesDir_(std::move(scenesDir)) {}

std::filesystem::path FileSceneSource::FileFor(std::string_view name) const {
    return scenesDir_ / (std::string(name) + ".toml");
}

bool FileSceneSource::HasScene(std::string_view name) const {
    std::error_code ec;
    // Only a regular file, and not through a link out of the scenes folder.
    return IsPlainName(name) && std::filesystem::is_regular_file(FileFor(name), ec) &&
           RealPathIsInside(FileFor(name), scenesDir_);
}

Result<std::unique_ptr<ScenePlan>> FileSceneSource::Prepare(Engine& engine, std::string_view name) {
    if (!HasScene(name)) {
        return Error{"no scene file for '" + std::string(name) + "' (looked for " +
                     FileFor(name).generic_string() + ")"};
    }
    // The file is read in the plan's first step, not here, so that an asynchronous load starts at
    // once.
    return std::unique_ptr<ScenePlan>(SceneFilePlan::FromFile(engine, FileFor(name)));
}

std::shared_ptr<SceneSource> MakeFileSceneSource(std::filesystem::path scenesDir) {
    return std::make_shared<FileSceneSource>(std::move(scenesDir));
}

}  // namespace sl
