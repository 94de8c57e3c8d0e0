/*
 * Binds a Registry to an engine's own tables, words the error for a name taken twice and folds
 * collected errors into one Status.
 */
#include <engine/core/Registry.h>

#include <cstring>

#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

bool RegistrationPlace::operator==(const RegistrationPlace& other) const {
    // Compares the text, since equal file names can sit at different addresses.
    return line == other.line && std::strcmp(file, other.file) == 0;
}

Error RegisteredTwice(const std::string& what, const RegistrationPlace& first,
                      const RegistrationPlace& second) {
    return Error{what + " is registered twice: at " + first.ToString() + " and at " +
                 second.ToString()};
}

Registry::Registry(Engine& engine)
    : types_(&engine.types()), assets_(&engine.assets()), engine_(&engine) {}

Status Registry::status() const {
    if (errors_.empty())
        return {};
    std::string all;
    // The newline precedes each error but the first, so none trails.
    for (auto& e : errors_) all += (all.empty() ? "" : "\n") + e;
    return Error{all};
}

}  // namespace sl
