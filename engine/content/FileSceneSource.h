#pragma once
// Scenes from files: the scene "NAME" is the file NAME.toml in the scenes folder
// (content/scenes/ in the game). Add it to the engine with engine.scenes().AddSource(...).
// A scene file read and checked once is kept by the engine and built again while neither it nor
// a prefab it instances has changed (the stamp: when each was written, and its length).
#include <filesystem>
#include <memory>
#include <string_view>

#include <engine/core/Scene.h>

namespace sl {

class FileSceneSource final : public SceneSource {
  public:
    explicit FileSceneSource(std::filesystem::path scenesDir);

    // Plain names only: a name that would reach outside the folder is no scene.
    bool HasScene(std::string_view name) const override;
    Result<std::unique_ptr<ScenePlan>> Prepare(Engine& engine, std::string_view name) override;

    std::filesystem::path FileFor(std::string_view name) const;
    const std::filesystem::path& scenesDir() const { return scenesDir_; }

  private:
    std::filesystem::path scenesDir_;
};

std::shared_ptr<SceneSource> MakeFileSceneSource(std::filesystem::path scenesDir);

}  // namespace sl
