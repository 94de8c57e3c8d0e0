#pragma once
// Copies of template objects (capture cameras, particle systems, sound emitters) made while a
// scene runs. A copy carries the template's name, tag, layer, transform, children and components
// with their settings; references that point into the template's own tree point into the copy.
// A component's settings are the fields its type describes, copied by the registry
// (TypeRegistry::CopyFields), so a field added to a description is copied too; a component of an
// unregistered type is left out with a warning.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sl {
class Object;
}

namespace breakup {

// A new root object copied from `source` at a world position and rotation (local scale as the
// template's). The copy is active (unless `active` is false) even when the template sits under an
// inactive object, which is where scenes keep templates; its components get their created and
// enabled calls once the whole copy is in place.
sl::Object* CopyObject(const sl::Object& source, const glm::vec3& position,
                       const glm::quat& rotation, bool active = true);

// Makes `child` a child of `parent` keeping its world position, rotation and scale.
void SetParentKeepingWorldScale(sl::Object& child, sl::Object* parent);

// Moves `child` to the front of its parent's children (or of the scene's roots).
void PlaceFirstAmongChildren(sl::Object& child);

}  // namespace breakup
