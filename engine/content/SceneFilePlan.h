#pragma once
// The loading plan of one scene or prefab file. Step does the preparation in slices: read and
// parse the file, expand prefabs and overrides, then check every value and reference and load
// every asset, so that an asynchronous load spreads over frames. Only a file without errors can
// be built; a file with errors reports all of them and builds nothing.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <engine/content/ContentError.h>
#include <engine/core/Scene.h>

namespace sl {

class Engine;
class Object;

class SceneFilePlan final : public ScenePlan {
  public:
    // A prefab has exactly one root node; a scene may have many.
    enum class Kind { Scene, Prefab };

    // Prefab and asset paths resolve against `engine`'s assets().root(), and its types read the
    // components. The engine must outlive the preparation (a ready plan no longer needs it).
    static std::unique_ptr<SceneFilePlan> FromFile(Engine& engine, std::filesystem::path file,
                                                   Kind kind = Kind::Scene);
    // Text that is not in a file (tools, fuzzing); `fileName` names it in messages.
    static std::unique_ptr<SceneFilePlan> FromText(Engine& engine, std::string text,
                                                   std::string fileName, Kind kind = Kind::Scene);
    ~SceneFilePlan() override;

    // ScenePlan: a failed plan logs each error as a "CONTENT:" line once and returns the first.
    Result<float> Step(double budgetSeconds) override;
    void Instantiate(Engine& engine) override;

    // Finishes the preparation at once; true when the file can be built.
    bool PrepareAll();
    bool ready() const;
    bool failed() const;
    // Every problem found so far, in file order, each once.
    const std::vector<ContentError>& errors() const;
    size_t nodeCount() const;
    // Whether every file a finished plan read (its own, and each prefab it instances, nested
    // ones too) is as it was when read: a plan that is still so can be built again instead of
    // reading them again. False for a plan from text or one not finished.
    bool filesUnchanged() const;

    // Builds the objects of a ready plan, the roots under `parent` (null: as root objects), and
    // returns the first root. Call it inside an object batch so that created and enabled calls
    // follow once every field is set; a plan can be built any number of times.
    Object* Build(Engine& engine, Object* parent);

  private:
    explicit SceneFilePlan(Engine& engine);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sl
