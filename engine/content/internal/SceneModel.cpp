/*
 * Turns node paths as one file writes them into paths of the expanded tree, and tells whether a
 * path lies at or below a node that failed to read.
 */
#include <engine/content/internal/SceneModel.h>

namespace sl::content {

std::string SceneModel::GlobalPath(int scope, const std::string& written) const {
    const Scope& s = scopes[static_cast<size_t>(scope)];
    if (s.rootName.empty())
        return written;
    if (written == s.rootName)
        return s.instancePath;
    // The '/' test keeps "Gunner/Tip" out of root "Gun"; "Gun/Tip" with the instance at
    // "Hero/Weapon" becomes "Hero/Weapon/Tip".
    if (written.size() > s.rootName.size() &&
        written.compare(0, s.rootName.size(), s.rootName) == 0 &&
        written[s.rootName.size()] == '/') {
        return s.instancePath + written.substr(s.rootName.size());
    }
    return {};
}

bool SceneModel::IsBroken(const std::string& globalPath) const {
    if (broken.empty())
        return false;
    // For "A/B/C" this looks up "A", then "A/B".
    for (size_t slash = globalPath.find('/'); slash != std::string::npos;
         slash = globalPath.find('/', slash + 1)) {
        if (broken.count(globalPath.substr(0, slash)))
            return true;
    }
    return broken.count(globalPath) != 0;
}

}  // namespace sl::content
