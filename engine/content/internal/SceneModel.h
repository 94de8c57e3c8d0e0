#pragma once
// Internal to engine/content: a scene or prefab file once read and expanded, as flat lists of
// nodes ready to check and to build. Not part of the module's API.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/content/ContentError.h>
#include <engine/core/TypeRegistry.h>
#include <engine/core/Value.h>

namespace sl::content {

// The node paths one file's text is written against. A scene's paths are the expanded tree's own;
// a prefab's start with its root's name, which stands for wherever that instance was put.
struct Scope {
    std::string file;          // for messages
    std::string rootName;      // empty for a scene
    std::string instancePath;  // the instance root's path in the expanded tree
};

struct FieldSet {
    const FieldInfo* field = nullptr;
    Value value;  // carries its line and column; the file is the scope's
    int scope = 0;
};

struct ComponentPlan {
    const ComponentType* type = nullptr;
    bool enabled = true;
    SourceLocation location;
    std::vector<FieldSet> fields;  // one entry per field; an override replaces the value in place
};

struct NodePlan {
    // glm's types (with GLM_FORCE_CTOR_INIT) do not promise noexcept moves; without these a
    // growing node list would copy every node.
    NodePlan() = default;
    NodePlan(NodePlan&&) noexcept = default;
    NodePlan& operator=(NodePlan&&) noexcept = default;
    NodePlan(const NodePlan&) = default;
    NodePlan& operator=(const NodePlan&) = default;

    std::string name;
    std::string path;
    int parent = -1;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool hasPosition = false, hasRotation = false, hasScale = false;
    std::vector<ComponentPlan> components;
    SourceLocation location;
};

struct SceneModel {
    std::vector<NodePlan> nodes;  // parents before their children
    std::vector<Scope> scopes;    // 0 is the main file's
    std::unordered_map<std::string, int> byPath;
    // Paths of nodes that failed to read; what hangs off them is skipped without more messages.
    std::unordered_set<std::string> broken;

    // A path as written in `scope`, in the expanded tree; empty when it cannot lie in that scope.
    std::string GlobalPath(int scope, const std::string& written) const;
    int Find(const std::string& globalPath) const {
        auto it = byPath.find(globalPath);
        return it == byPath.end() ? -1 : it->second;
    }
    bool IsBroken(const std::string& globalPath) const;
};

}  // namespace sl::content
