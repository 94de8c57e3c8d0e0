#include <engine/content/FileSceneSource.h>

#include <map>
#include <string>

#include <engine/content/SceneFilePlan.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>

namespace sl {

namespace {

// Scene files an engine has read and checked, by path: a scene loaded again (the play scene,
// once a level) is built from its plan while none of the files it read has changed. The engine
// owns the table, so the plans, and the assets they hold, go with it.
struct ReadScenes {
    std::map<std::string, std::shared_ptr<SceneFilePlan>> plans;
};

// One load's use of a plan; a plan that becomes ready is kept for the next load.
class KeptPlan final : public ScenePlan {
  public:
    KeptPlan(std::shared_ptr<SceneFilePlan> plan, ReadScenes* keepIn, std::string key)
        : plan_(std::move(plan)), keepIn_(keepIn), key_(std::move(key)) {}

    Result<float> Step(double budgetSeconds) override {
        Result<float> progress = plan_->Step(budgetSeconds);
        if (keepIn_ && plan_->ready()) {
            keepIn_->plans[key_] = plan_;
            keepIn_ = nullptr;
        }
        return progress;
    }
    void Instantiate(Engine& engine) override { plan_->Instantiate(engine); }

  private:
    std::shared_ptr<SceneFilePlan> plan_;
    ReadScenes* keepIn_;  // null when the plan came from there
    std::string key_;
};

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
    // once; a file read before is only looked at (with the prefabs it instances).
    std::filesystem::path file = FileFor(name);
    std::string key = file.lexically_normal().generic_string();
    ReadScenes& read = engine.GetOrMake<ReadScenes>();
    if (auto kept = read.plans.find(key); kept != read.plans.end()) {
        if (kept->second->filesUnchanged())
            return std::unique_ptr<ScenePlan>(
                std::make_unique<KeptPlan>(kept->second, nullptr, key));
        read.plans.erase(kept);
    }
    return std::unique_ptr<ScenePlan>(std::make_unique<KeptPlan>(
        std::shared_ptr<SceneFilePlan>(SceneFilePlan::FromFile(engine, std::move(file))), &read,
        key));
}

std::shared_ptr<SceneSource> MakeFileSceneSource(std::filesystem::path scenesDir) {
    return std::make_shared<FileSceneSource>(std::move(scenesDir));
}

}  // namespace sl
