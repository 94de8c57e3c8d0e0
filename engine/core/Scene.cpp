/*
 * Turns scene names into plans and swaps the running scene for a finished one. A plain load only
 * stores a name, which EndOfFrame loads whole; an asynchronous load prepares its plan at once, and
 * EndOfFrame then steps it once a frame. Both end in Switch, which is reached only after the
 * plan's steps have succeeded, so a failure before that leaves the current objects alone. At most
 * one request of each kind is pending, and a plain one cancels the asynchronous one.
 */
#include <engine/core/Scene.h>

#include <algorithm>
#include <map>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace sl {

namespace {

// Scenes built by code (tests, generated demo scenes).
class CodeSceneSource final : public SceneSource {
  public:
    struct Entry {
        std::function<void(Engine&)> build;
        int slices = 1;
    };
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, Entry, std::less<>> builders;

    bool HasScene(std::string_view name) const override {
        return builders.find(name) != builders.end();
    }

    Result<std::unique_ptr<ScenePlan>> Prepare(Engine&, std::string_view name) override {
        auto it = builders.find(name);
        if (it == builders.end())
            return Error{"no code scene named '" + std::string(name) + "'"};
        // A code scene's loading work is `slices` empty steps, so that tests can watch progress.
        struct Plan final : ScenePlan {
            std::function<void(Engine&)> build;
            int slices = 1;
            int done = 0;
            Result<float> Step(double) override {
                if (done < slices)
                    ++done;
                return static_cast<float>(done) / static_cast<float>(slices);
            }
            void Instantiate(Engine& engine) override { build(engine); }
        };
        auto plan = std::make_unique<Plan>();
        plan->build = it->second.build;
        // At least one slice, so Step never divides by zero. With 4 slices it returns 0.25, 0.5,
        // 0.75 and 1, then stays at 1.
        plan->slices = std::max(1, it->second.slices);
        return std::unique_ptr<ScenePlan>(std::move(plan));
    }
};

}  // namespace

void SceneManager::AddSource(std::shared_ptr<SceneSource> source) {
    sources_.push_back(std::move(source));
}

void SceneManager::RegisterScene(std::string name, std::function<void(Engine&)> build, int slices) {
    if (!codeScenes_) {
        codeScenes_ = std::make_shared<CodeSceneSource>();
        sources_.insert(sources_.begin(), codeScenes_);
    }
    // The cast holds because codeScenes_ is only ever set to a CodeSceneSource, just above.
    // Registering a name again replaces its builder.
    static_cast<CodeSceneSource&>(*codeScenes_).builders[std::move(name)] = {std::move(build),
                                                                             slices};
}

bool SceneManager::HasScene(std::string_view name) const {
    for (auto& s : sources_) {
        if (s->HasScene(name))
            return true;
    }
    return false;
}

void SceneManager::AddLoadedListener(std::function<void(const std::string&)> listener) {
    loadedListeners_.push_back(std::move(listener));
}

Result<std::unique_ptr<ScenePlan>> SceneManager::Prepare(std::string_view name) {
    for (auto& s : sources_) {
        if (s->HasScene(name))
            return s->Prepare(engine_, name);
    }
    return Error{"there is no scene named '" + std::string(name) + "'"};
}

void SceneManager::LoadScene(std::string_view name) {
    // A later call in the same frame overwrites the name, and an unknown name is reported only at
    // the end of the frame.
    pendingPlain_ = std::string(name);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncSceneLoad>(std::string(name));
    if (pendingAsync_) {
        LogWarning("CORE: a scene load of '" + pendingAsync_->sceneName() + "' was replaced by '" +
                   std::string(name) + "'");
        // Whoever holds the replaced load sees it fail, even when the new scene turns out not to
        // load either.
        pendingAsync_->failed_ = true;
    }
    auto plan = Prepare(name);
    if (!plan) {
        LogError("CORE: scene '" + std::string(name) + "' cannot load: " + plan.error());
        load->failed_ = true;
        pendingAsync_.reset();
        asyncPlan_.reset();
        return load;
    }
    pendingAsync_ = load;
    asyncPlan_ = std::move(plan.value());
    return load;
}

Status SceneManager::LoadNow(std::string_view name) {
    auto plan = Prepare(name);
    if (!plan)
        return Error{plan.error()};
    for (;;) {
        // The huge budget lets a plan finish in one step; the loop serves plans that advance a
        // slice per call whatever the budget.
        auto step = plan.value()->Step(1e9);
        if (!step)
            return Error{step.error()};
        if (step.value() >= 1.0f)
            break;
    }
    Switch(std::string(name), *plan.value());
    return {};
}

// The old objects go before the new ones are made. Name and count are updated before the listeners
// run, so they already see the new scene as active; systems are told last.
void SceneManager::Switch(const std::string& name, ScenePlan& plan) {
    engine_.DestroySceneObjects();
    engine_.BeginObjectBatch();
    plan.Instantiate(engine_);
    engine_.EndObjectBatch();
    activeScene_ = name;
    ++loadCount_;
    for (auto& l : loadedListeners_) l(name);
    // Indexed, with the size read each round, so the loop stays valid if a system is added during
    // a call.
    for (size_t i = 0; i < engine_.systems_.size(); ++i) engine_.systems_[i]->OnSceneLoaded(name);
}

void SceneManager::EndOfFrame() {
    if (pendingPlain_) {
        // The request is cleared before loading, so a LoadScene call made while the new scene is
        // built stays pending for the next frame's end.
        std::string name = std::move(*pendingPlain_);
        pendingPlain_.reset();
        // A plain load wins over an asynchronous one still running.
        if (pendingAsync_) {
            pendingAsync_->failed_ = true;
            pendingAsync_.reset();
            asyncPlan_.reset();
        }
        if (Status s = LoadNow(name); !s) {
            LogError("CORE: scene '" + name +
                     "' cannot load, the current scene goes on: " + s.error());
        }
        return;
    }
    if (!pendingAsync_)
        return;

    auto load = pendingAsync_;
    auto step = asyncPlan_->Step(asyncBudgetSeconds);
    if (!step) {
        LogError("CORE: scene '" + load->sceneName() +
                 "' cannot load, the current scene goes on: " + step.error());
        load->failed_ = true;
        pendingAsync_.reset();
        asyncPlan_.reset();
        return;
    }
    float share = std::min(step.value(), 1.0f);
    // Loading fills the first 0.9: a share of 0.5 shows as 0.45. The last tenth comes only after
    // the switch.
    load->progress_ = 0.9f * share;
    // A finished plan held back by allowSceneActivation stays pending and is stepped again every
    // frame, so Step must bear calls after reaching 1.
    if (share < 1.0f || !load->allowSceneActivation)
        return;

    // Plan and request leave the members before the switch, so a load started by the new scene or
    // a listener is neither taken for a replacement nor wiped afterwards.
    auto plan = std::move(asyncPlan_);
    pendingAsync_.reset();
    Switch(load->sceneName(), *plan);
    load->progress_ = 1.0f;
    load->done_ = true;
}

}  // namespace sl
