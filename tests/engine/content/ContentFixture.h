/*
 * Points the current engine's asset root and a file scene source at the same fixture folder, so
 * that scenes and the assets they name come from one place. Tests derive from the fixture, load
 * scenes by name, fetch components by path and compare errors with the folder's own path removed.
 */
#pragma once
// An engine whose scenes come from one of the fixture content folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <engine/content/Content.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>

#include <tests/support/Registration.h>
#include "TestTypes.h"

namespace sl::test {

inline std::filesystem::path FixtureRoot(const char* which) {
    return std::filesystem::path(STUNTLINE_SOURCE_DIR) / "tests/engine/content/fixtures" / which;
}

struct ContentFixture : ::testing::Test {
    explicit ContentFixture(const char* which = "good") : root(FixtureRoot(which)) {
        SetLogPrinting(false);
        Engine::Current().assets().SetRoot(root);
        engine.scenes().AddSource(MakeFileSceneSource(root / "scenes"));
    }

    template <class T>
    T* ComponentAt(std::string_view path) {
        // Inactive objects are found too. A missing one is recorded as a failure and gives null,
        // so the test runs on and the caller has to expect null.
        Object* o = engine.FindIncludingInactive(path);
        EXPECT_NE(o, nullptr) << "no object at " << path;
        return o ? o->GetComponent<T>() : nullptr;
    }

    // "scenes/X.toml:3:1: ..." for an error whose file lies in the fixture folder.
    std::string Relative(const ContentError& e) const {
        std::string text = e.ToString();
        std::string prefix = root.generic_string() + "/";
        // Removes each occurrence, not just the first, since a message such as a prefab cycle can
        // name several files.
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix))
            text.erase(at, prefix.size());
        return text;
    }

    std::filesystem::path root;
    Engine engine{sl::test::WithModules()};
};

}  // namespace sl::test
