/*
 * Turns an asset reference into one shared object. Load picks the loader of the kind, answers from
 * the cache when it can, and otherwise gives the loader either a builtin name or a file path that
 * Resolve has checked against the content root. A kind's loader must be registered before its
 * first Load. Failed loads are not cached, so the next call tries them again.
 */
#include <engine/core/Assets.h>

#include <algorithm>
#include <cstdio>

namespace sl {

// Cache keys are relative to the root, so under a new root the same key could mean another file.
// Assets already handed out live on through their shared pointers.
void Assets::SetRoot(std::filesystem::path contentRoot) {
    root_ = std::move(contentRoot);
    cache_.clear();
}

Status Assets::RegisterLoader(std::type_index kind, std::string kindName, Loader loader,
                              std::source_location where) {
    RegistrationPlace place{where.file_name(), static_cast<int>(where.line())};
    if (auto it = loaders_.find(kind); it != loaders_.end()) {
        // The same source place registering again counts as success, and the first loader stays.
        if (it->second.place == place)
            return {};
        return RegisteredTwice("the loader of " + it->second.kindName + " assets", it->second.place,
                               place);
    }
    loaders_.emplace(kind, LoaderEntry{std::move(kindName), std::move(loader), place});
    return {};
}

const std::string& Assets::KindName(std::type_index kind) const {
    // Static because a reference to it is returned.
    static const std::string unknown = "asset";
    auto it = loaders_.find(kind);
    return it == loaders_.end() ? unknown : it->second.kindName;
}

bool RealPathIsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    // canonical follows links and fails when nothing is there, so a missing path counts as not
    // inside.
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec)
        return false;
    const std::filesystem::path realFolder = std::filesystem::canonical(folder, ec);
    if (ec)
        return false;
    // Compared part by part, not as text: /data/content2 begins with the letters of /data/content,
    // but the part "content2" differs from "content". The folder itself counts as inside.
    auto it = real.begin();
    for (const auto& part : realFolder) {
        if (it == real.end() || *it != part)
            return false;
        ++it;
    }
    return true;
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    // The size asked for beforehand is a hint (one more byte shows the end in one read); the file
    // is read to its end whatever it is.
    std::error_code ec;
    const uintmax_t hint = std::filesystem::file_size(file, ec);
    bool ok = true;
    size_t have = 0;
    // For a 10-byte file the step is 11: fread returns 10, less than asked, and the loop ends
    // after one read. With no size, or one above 256 MiB, reading starts at 64 KiB and the step
    // doubles up to 16 MiB.
    size_t step = ec || hint > (256u << 20) ? 64 * 1024 : static_cast<size_t>(hint) + 1;
    for (;; step = std::min<size_t>(step * 2, 16u << 20)) {
        bytes.resize(have + step);
        const size_t got = std::fread(bytes.data() + have, 1, step, f);
        have += got;
        if (got < step) {
            ok = std::ferror(f) == 0;
            break;
        }
    }
    std::fclose(f);
    // Drops the unfilled tail. After a read error the bytes read so far remain, so callers must
    // look at the result.
    bytes.resize(have);
    return ok;
}

Result<std::filesystem::path> Assets::Resolve(std::string_view relativePath) const {
    std::filesystem::path rel(relativePath);
    if (relativePath.empty())
        return Error{"an empty asset path"};
    if (rel.is_absolute())
        return Error{"asset path '" + std::string(relativePath) + "' must be relative to content/"};
    std::filesystem::path normal = rel.lexically_normal();
    // Normalizing leaves a climbing ".." only at the front: "a/../b" becomes "b", while
    // "a/../../b" becomes "../b" and is refused.
    if (!normal.empty() && *normal.begin() == "..") {
        return Error{"asset path '" + std::string(relativePath) + "' leaves the content folder"};
    }
    std::filesystem::path full = root_ / normal;
    std::error_code ec;
    // This follows links, so a dangling link looks like a missing file and needs the
    // symlink_status test below. A path with nothing there is still returned as a success; Load
    // reports it as not found.
    const auto status = std::filesystem::status(full, ec);
    if (std::filesystem::exists(status)) {
        if (!RealPathIsInside(full, root_)) {
            return Error{"asset path '" + std::string(relativePath) +
                         "' is a link that leads out of the content folder"};
        }
        if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status)) {
            return Error{"asset path '" + std::string(relativePath) + "' is not a regular file"};
        }
    } else if (std::filesystem::is_symlink(std::filesystem::symlink_status(full, ec))) {
        return Error{"asset path '" + std::string(relativePath) + "' is a link to nothing"};
    }
    return full;
}

Result<std::shared_ptr<Asset>> Assets::Load(std::type_index kind, std::string_view reference) {
    auto loader = loaders_.find(kind);
    if (loader == loaders_.end())
        return Error{"no loader is registered for this kind of asset"};
    std::string key(reference);
    // The key is the reference as written, so "a.png" and "./a.png" are cached apart.
    if (auto it = cache_.find({kind, key}); it != cache_.end())
        return it->second;

    constexpr std::string_view kBuiltin = "builtin:";
    Result<std::shared_ptr<Asset>> loaded = Error{""};
    if (reference.substr(0, kBuiltin.size()) == kBuiltin) {
        loaded = loader->second.loader({}, reference.substr(kBuiltin.size()));
    } else {
        auto file = Resolve(reference);
        if (!file)
            return Error{file.error()};
        if (!std::filesystem::exists(file.value())) {
            return Error{loader->second.kindName + " '" + key + "' not found (looked for " +
                         file.value().string() + ")"};
        }
        // Resolve lets folders through; a loader needs a file.
        if (!std::filesystem::is_regular_file(file.value())) {
            return Error{loader->second.kindName + " '" + key + "' is not a regular file"};
        }
        loaded = loader->second.loader(file.value(), reference);
    }
    if (!loaded)
        return Error{loader->second.kindName + " '" + key + "': " + loaded.error()};
    // A loader may succeed with a null pointer, which must not reach SetAssetPath or the cache.
    if (!loaded.value())
        return Error{loader->second.kindName + " '" + key + "' could not be loaded"};
    loaded.value()->SetAssetPath(key);
    cache_[{kind, key}] = loaded.value();
    return loaded.value();
}

}  // namespace sl
