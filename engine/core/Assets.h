#pragma once
// Loaded assets, by kind and path, each loaded once and shared. Modules that own an asset kind
// (render: textures, sprites, meshes, materials, fonts; audio: clips) register a loader for it.
// Paths are relative to the content root and may not leave it. A reference "builtin:NAME" names
// an asset the loader makes itself (a procedural mesh, a default material) instead of a file.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <engine/core/Asset.h>
#include <engine/core/Registry.h>
#include <engine/core/Result.h>

namespace sl {

// An engine's (engine.assets()): made empty with it, its loaders registered by the modules.
class Assets {
  public:
    // `file` is the resolved path under the root, or empty for a builtin; `name` is the reference
    // as written (without "builtin:").
    using Loader = std::function<Result<std::shared_ptr<Asset>>(const std::filesystem::path& file,
                                                                std::string_view name)>;

    void SetRoot(std::filesystem::path contentRoot);
    const std::filesystem::path& root() const { return root_; }

    // Fails, keeping the first, when another place has registered a loader for the kind.
    Status RegisterLoader(std::type_index kind, std::string kindName, Loader loader,
                          std::source_location where = std::source_location::current());
    bool HasLoader(std::type_index kind) const { return loaders_.count(kind) != 0; }
    const std::string& KindName(std::type_index kind) const;

    Result<std::shared_ptr<Asset>> Load(std::type_index kind, std::string_view reference);
    template <class T>
    Result<std::shared_ptr<T>> Load(std::string_view reference) {
        auto a = Load(typeid(T), reference);
        if (!a)
            return Error{a.error()};
        auto t = std::dynamic_pointer_cast<T>(a.value());
        if (!t)
            return Error{"asset '" + std::string(reference) + "' is not of the expected kind"};
        return t;
    }

    // Resolves a content-relative path, refusing absolute paths and ".." that leave the root, a
    // symbolic link whose target is outside the root, and anything that is there but is neither
    // a regular file nor a folder (a pipe or a device would block the reader forever).
    Result<std::filesystem::path> Resolve(std::string_view relativePath) const;

    // Forgets every cached asset (the next Load reads the file again).
    void ClearCache() { cache_.clear(); }
    size_t cachedCount() const { return cache_.size(); }

  private:
    struct LoaderEntry {
        std::string kindName;
        Loader loader;
        RegistrationPlace place;
    };
    std::filesystem::path root_ = "content";
    std::map<std::type_index, LoaderEntry> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;
};

// True when `path` exists and its real path (links followed) lies inside the real path of `folder`.
bool RealPathIsInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// A whole file's bytes, read in one go (loaders of binary assets); false when it cannot be opened
// or read.
bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes);

}  // namespace sl

// The loader of an asset kind, next to the asset class; the module's Register function adds it
// with `registry.Add<Type>()`. Written at namespace scope of sl or the global namespace.
#define SL_REGISTER_ASSET_LOADER(Type, KindName, LoaderFn)                                  \
    SL_REGISTRATION(Type) {                                                                 \
        registry.Check(registry.assets().RegisterLoader(typeid(Type), KindName, LoaderFn)); \
    }
