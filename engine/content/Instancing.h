#pragma once
// Objects made at run time from others: copies of an object tree, and instances of prefab files.
// Both build inside an object batch: created and enabled calls come once every field is set.
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sl {

class Engine;
class Object;

// A copy of `original` and its descendants: names, tags, layers, active flags, transforms and
// every registered component with its enabled flag and field values (written and read back
// through the type registry). References into the copied tree point at the copies; references to
// other objects and assets stay as they were. The copy takes the original's local pose under
// `parent`, or, with no parent, becomes a root object at the original's world pose.
// Components of unregistered types are left out (with a warning), and assets made at run time
// (which have no path) are not carried over.
Object* CloneObject(Object& original, Object* parent = nullptr);
// The same, placed at a world position and rotation.
Object* CloneObject(Object& original, const glm::vec3& position, const glm::quat& rotation,
                    Object* parent = nullptr);

// An instance of a prefab file (a path under content/, "prefabs/Spark.toml") in `engine`, under
// `parent` (null: a root object; else one of that engine's). The file is read and checked once for
// that engine and kept while it does not change. Null, with the problems in the log, when the file
// has errors.
Object* InstantiatePrefab(Engine& engine, std::string_view prefabPath, Object* parent = nullptr);

}  // namespace sl
