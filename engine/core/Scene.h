#pragma once
// Scene loading. A SceneSource turns a scene name into a ScenePlan: the plan does its loading work
// in slices (so an asynchronous load spreads over frames), then creates the scene's objects.
// A plan that fails leaves the current scene running.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/core/Result.h>

namespace sl {

class Engine;

class ScenePlan {
  public:
    virtual ~ScenePlan() = default;
    // Does some loading work, about `budgetSeconds` of it; returns the share done, 0..1.
    // An error stops the load.
    virtual Result<float> Step(double budgetSeconds) = 0;
    // Creates the scene's objects. Runs inside an object batch, so created and enabled calls
    // follow once every object and field is in place.
    virtual void Instantiate(Engine& engine) = 0;
};

class SceneSource {
  public:
    virtual ~SceneSource() = default;
    virtual bool HasScene(std::string_view name) const = 0;
    // The plan of scene `name`, to be loaded into `engine` (whose tables read it).
    virtual Result<std::unique_ptr<ScenePlan>> Prepare(Engine& engine, std::string_view name) = 0;
};

// The state of an asynchronous load, shared with whoever started it.
class AsyncSceneLoad {
  public:
    explicit AsyncSceneLoad(std::string name) : sceneName_(std::move(name)) {}
    // 0 to 0.9 while loading; 1 once done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return sceneName_; }
    // While false the load stops at 0.9 and does not replace the scene.
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    // Sources are asked in the order added; code scenes (tests) come first.
    void AddSource(std::shared_ptr<SceneSource> source);
    // A scene built by code; its load takes `slices` steps (one a frame when asynchronous).
    void RegisterScene(std::string name, std::function<void(Engine&)> build, int slices = 1);
    bool HasScene(std::string_view name) const;

    // Replaces the current scene at the end of this frame.
    void LoadScene(std::string_view name);
    // Loads over the coming frames; progress and done on the returned state.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name);
    // Loads at once, outside the frame loop (start-up, tests).
    Status LoadNow(std::string_view name);

    const std::string& activeSceneName() const { return activeScene_; }
    uint64_t loadCount() const { return loadCount_; }
    bool loadPending() const { return pendingPlain_.has_value() || pendingAsync_ != nullptr; }

    // Called after a new scene has replaced the old one.
    void AddLoadedListener(std::function<void(const std::string&)> listener);

    // Frame loop: does loading work and switches scenes at the end of a frame.
    void EndOfFrame();
    // Time budget for an asynchronous load's work per frame.
    double asyncBudgetSeconds = 0.004;

  private:
    Result<std::unique_ptr<ScenePlan>> Prepare(std::string_view name);
    void Switch(const std::string& name, ScenePlan& plan);

    Engine& engine_;
    std::vector<std::shared_ptr<SceneSource>> sources_;
    std::shared_ptr<SceneSource> codeScenes_;
    std::string activeScene_;
    std::optional<std::string> pendingPlain_;
    std::shared_ptr<AsyncSceneLoad> pendingAsync_;
    std::unique_ptr<ScenePlan> asyncPlan_;
    std::vector<std::function<void(const std::string&)>> loadedListeners_;
    uint64_t loadCount_ = 0;
};

}  // namespace sl
