#pragma once
// A count of changes to what is in an engine's hierarchy and what of it is live: objects made,
// destroyed, moved in it or switched on or off, components added, destroyed, enabled or disabled.
// What is worked out from the hierarchy (the UI's layout) is kept while the count stays. The count
// is an engine service made by the first reader; changes before it is made are not counted (no
// one keeps anything yet).
#include <cstdint>

#include <engine/core/Engine.h>

namespace sl {

struct StructureVersion {
    uint64_t value = 0;
};

inline void NoteStructureChange(Engine& engine) {
    if (StructureVersion* v = engine.Get<StructureVersion>())
        ++v->value;
}

// Makes the count on the first call.
inline uint64_t CurrentStructureVersion(Engine& engine) {
    return engine.GetOrMake<StructureVersion>().value;
}

}  // namespace sl
