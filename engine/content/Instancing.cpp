/*
 * Makes objects at run time in two ways. CloneObject lists a live tree, makes a twin for each
 * listed object and component, then carries field values over by writing them out and reading them
 * back through the type registry. InstantiatePrefab takes a checked SceneFilePlan from a table
 * kept by the engine and builds from it. In both, the objects are made first and the fields read
 * afterwards, because a field may refer to an object made later.
 */
#include <engine/content/Instancing.h>

#include <map>
#include <unordered_map>

#include <engine/content/SceneFilePlan.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

namespace {

// References written by the original's fields, pointed at the copies where they lie in the tree.
class CloneContext final : public FieldContext {
  public:
    // Holds `copies` by reference; the table must be full before the first field is read through
    // this context.
    CloneContext(Engine& engine, Object& original,
                 std::unordered_map<const Object*, Object*>& copies)
        : engine_(engine), original_(original), originalPath_(original.Path()), copies_(copies) {}

    Result<Object*> ResolveObject(const Value& reference) override {
        if (!reference.isString())
            return Error{std::string("expected an object path, found ") + reference.KindName()};
        const std::string& path = reference.asString();
        const Object* inTree = nullptr;
        if (path == originalPath_) {
            // With the original at "Level/Car", the path "Level/Car/Wheel" is looked up as "Wheel"
            // below it. "Level/Cargo" shares the prefix but has 'g' where the '/' must be, so it
            // counts as outside the tree.
            inTree = &original_;
        } else if (path.size() > originalPath_.size() &&
                   path.compare(0, originalPath_.size(), originalPath_) == 0 &&
                   path[originalPath_.size()] == '/') {
            inTree = original_.FindChild(std::string_view(path).substr(originalPath_.size() + 1));
        }
        if (inTree) {
            if (auto it = copies_.find(inTree); it != copies_.end())
                return it->second;
        }
        // Reached for targets outside the tree, and for an object in it that was given no copy.
        return engine_.FindIncludingInactive(path);
    }
    Result<std::shared_ptr<Asset>> LoadAsset(std::type_index kind,
                                             const Value& reference) override {
        if (!reference.isString())
            return Error{std::string("expected an asset path, found ") + reference.KindName()};
        return engine_.assets().Load(kind, reference.asString());
    }
    const TypeRegistry* types() const override { return &engine_.types(); }

  private:
    Engine& engine_;
    Object& original_;
    std::string originalPath_;
    std::unordered_map<const Object*, Object*>& copies_;
};

Object* CopyTree(Object& original, Object* parent) {
    Engine& engine = original.engine();
    // The tree as it is now: a copy put inside the original must not be copied again.
    struct Item {
        Object* from;
        // Index into `tree`, -1 for the top. An index stays good when the vector grows and also
        // finds the parent's copy in `made`.
        int parent;
    };
    std::vector<Item> tree{{&original, -1}};
    // The list grows while it is walked, breadth first, so a parent stands before its children.
    // Car with children Body and Wheel, and Bolt under Wheel, gives the parents -1, 0, 0, 2.
    for (size_t i = 0; i < tree.size(); ++i) {
        for (Object* child : tree[i].from->children()) {
            // Leaving out a child that awaits destruction leaves out everything below it too, as
            // its own children are not visited.
            if (!child->destroyPending())
                tree.push_back({child, static_cast<int>(i)});
        }
    }

    struct Pair {
        Component* from;
        Component* to;
        const ComponentType* type;
    };
    std::vector<Pair> components;
    std::unordered_map<const Object*, Object*> copies;
    std::vector<Object*> made(tree.size(), nullptr);
    const TypeRegistry& registry = engine.types();
    for (size_t i = 0; i < tree.size(); ++i) {
        Object& from = *tree[i].from;
        // The parent's entry in `made` is filled by now, because parents come first in `tree`.
        Object* to = engine.CreateObject(
            from.name(), tree[i].parent < 0 ? parent : made[static_cast<size_t>(tree[i].parent)]);
        to->SetTag(from.tag());
        to->SetLayer(from.layer());
        if (!from.activeSelf())
            to->SetActive(false);
        to->transform().SetLocalPosition(from.transform().localPosition());
        to->transform().SetLocalRotation(from.transform().localRotation());
        to->transform().SetLocalScale(from.transform().localScale());
        for (const auto& c : from.components()) {
            if (c->destroyPending())
                continue;
            const Component& component = *c;
            // typeid on a reference gives the component's real class; on the pointer it would give
            // just the pointer's type.
            const ComponentType* type = registry.Find(typeid(component));
            if (!type || !type->create) {
                LogWarning("CONTENT: copying '" + from.Path() +
                           "': a component of an unregistered type is left out");
                continue;
            }
            Component* copy = to->AddComponentInstance(type->create());
            copy->SetEnabled(c->enabled());
            // Fields wait for the second pass, when `copies` knows the whole tree.
            components.push_back({c.get(), copy, type});
        }
        made[i] = to;
        copies[&from] = to;
    }

    CloneContext ctx(engine, original, copies);
    for (const Pair& p : components) {
        for (const FieldInfo* field : p.type->AllFields()) {
            // The value goes out of the original and into the copy through `ctx`, which is where
            // references turn to the copies. A field that fails is logged and the next one is
            // still copied.
            Status s = field->read(*p.to, field->write(*p.from), ctx);
            if (!s) {
                LogWarning("CONTENT: copying '" + p.from->object().Path() + "': " + p.type->name +
                           "." + field->name + " keeps its default: " + s.error());
            }
        }
    }
    return made.front();
}

// The prefab files an engine has read, by their normalised path, each kept while it and every
// prefab it instances (nested ones too) keep the stamps they had when read. The engine's own: a
// plan holds that engine's component types.
struct PrefabCache {
    std::map<std::string, std::unique_ptr<SceneFilePlan>> files;
};

}  // namespace

Object* CloneObject(Object& original, Object* parent) {
    Engine& engine = original.engine();
    engine.BeginObjectBatch();
    Object* copy = CopyTree(original, parent);
    // CopyTree gave the local pose, which for a root object is the world pose. An original at
    // local x = 1 under an unrotated, unscaled parent at x = 10 must be placed at 11. Scale stays
    // the local one.
    if (!parent) {
        copy->transform().SetLocalPosition(original.transform().position());
        copy->transform().SetLocalRotation(original.transform().rotation());
    }
    engine.EndObjectBatch();
    return copy;
}

Object* CloneObject(Object& original, const glm::vec3& position, const glm::quat& rotation,
                    Object* parent) {
    Engine& engine = original.engine();
    engine.BeginObjectBatch();
    Object* copy = CopyTree(original, parent);
    // Comes after the copy has its parent, and replaces the local pose that CopyTree set.
    copy->transform().SetPositionAndRotation(position, rotation);
    engine.EndObjectBatch();
    return copy;
}

Object* InstantiatePrefab(Engine& engine, std::string_view prefabPath, Object* parent) {
    if (parent && &parent->engine() != &engine) {
        LogError("CONTENT: prefab '" + std::string(prefabPath) +
                 "': the parent given is another engine's object");
        return nullptr;
    }
    auto file = engine.assets().Resolve(prefabPath);
    if (!file) {
        LogError("CONTENT: prefab '" + std::string(prefabPath) + "': " + file.error());
        return nullptr;
    }
    // Normalising lets "prefabs/a/../Spark.toml" and "prefabs/Spark.toml" share one plan.
    std::string key = file.value().lexically_normal().generic_string();
    // A reference to the slot, which is empty on first use; assigning to `plan` below fills the
    // table.
    std::unique_ptr<SceneFilePlan>& plan = engine.GetOrMake<PrefabCache>().files[key];
    // A plan with errors is kept as well while its files are unchanged: later calls then log one
    // line instead of reading the file and listing its problems again.
    if (!plan || !plan->filesUnchanged()) {
        // Emptied first, so that if the file has gone the slot stays empty and the next call looks
        // for it again.
        plan.reset();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file.value(), ec)) {
            LogError("CONTENT: prefab '" + std::string(prefabPath) + "' not found (looked for " +
                     file.value().generic_string() + ")");
            return nullptr;
        }
        plan = SceneFilePlan::FromFile(engine, file.value(), SceneFilePlan::Kind::Prefab);
        if (!plan->PrepareAll()) {
            for (const ContentError& e : plan->errors()) LogError("CONTENT: " + e.ToString());
        }
    }
    // Reached by a plan that failed just now and by a kept one that failed earlier.
    if (!plan->ready()) {
        LogError("CONTENT: prefab '" + std::string(prefabPath) +
                 "' has errors and is not instanced");
        return nullptr;
    }
    engine.BeginObjectBatch();
    Object* root = plan->Build(engine, parent);
    engine.EndObjectBatch();
    return root;
}

}  // namespace sl
