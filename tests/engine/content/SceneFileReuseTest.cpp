// A scene loaded again in one engine is built from what was read the first time while its file
// and the prefabs it instances (nested ones too) are unchanged, and read again once any of them
// changes, errors included.
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "ContentFixture.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = R"([[node]]
name = "Start"
[node.components.Probe]
label = "alpha"

[[node]]
prefab = "prefabs/Outer.toml"
)";
constexpr const char* kOuter = R"([[node]]
name = "Outer"

[[node]]
parent = "Outer"
prefab = "prefabs/Inner.toml"
)";
constexpr const char* kInner = R"([[node]]
name = "Inner"
[node.components.Probe]
label = "one"
)";

struct SceneFileReuseTest : ::testing::Test {
    SceneFileReuseTest() {
        SetLogPrinting(false);
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "prefabs");
        Write("scenes/Level.toml", kScene);
        Write("prefabs/Outer.toml", kOuter);
        Write("prefabs/Inner.toml", kInner);
        engine.assets().SetRoot(root);
        engine.scenes().AddSource(MakeFileSceneSource(root / "scenes"));
    }
    ~SceneFileReuseTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void Write(const std::string& file, const std::string& text) {
        std::ofstream(root / file, std::ios::binary | std::ios::trunc) << text;
    }
    // New words in a file; its stamp moves on by a second, as an edit's would.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        const fs::file_time_type was = fs::last_write_time(root / file);
        std::ifstream in(root / file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        Write(file, text.replace(at, from.size(), to));
        fs::last_write_time(root / file, was + std::chrono::seconds(1));
    }
    // New words of the same length with the stamp put back: only a reader that ignores the stamp
    // sees them.
    void EditKeepingStamp(const std::string& file, const std::string& from, const std::string& to) {
        ASSERT_EQ(from.size(), to.size());
        const fs::file_time_type was = fs::last_write_time(root / file);
        Edit(file, from, to);
        fs::last_write_time(root / file, was);
    }

    std::string Label(std::string_view path) {
        Object* o = engine.FindIncludingInactive(path);
        if (!o || !o->GetComponent<Probe>())
            return "(no probe at " + std::string(path) + ")";
        return o->GetComponent<Probe>()->label;
    }

    fs::path root = fs::temp_directory_path() / ("sl_scene_reuse_" + std::to_string(::getpid()));
    Engine engine{sl::test::WithModules()};
};

TEST_F(SceneFileReuseTest, UnchangedFilesAreNotReadAgain) {
    ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());
    EXPECT_EQ(Label("Start"), "alpha");
    EXPECT_EQ(Label("Outer/Inner"), "one");
    EditKeepingStamp("scenes/Level.toml", "alpha", "bravo");
    EditKeepingStamp("prefabs/Inner.toml", "one", "two");
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());
        EXPECT_EQ(Label("Start"), "alpha") << "the scene file was read again";
        EXPECT_EQ(Label("Outer/Inner"), "one") << "the prefab was read again";
    }
}

// Whichever file changes, the next load reads the scene again.
TEST_F(SceneFileReuseTest, AnEditedSceneOrPrefabIsReadAgain) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* path;  // where the edit shows
        const char* label;
    };
    const Case cases[] = {
        {"scenes/Level.toml", "label = \"alpha\"", "label = \"changed\"", "Start", "changed"},
        {"prefabs/Inner.toml", "\"one\"", "\"nested\"", "Outer/Inner", "nested"},
        {"prefabs/Outer.toml", "name = \"Outer\"",
         "name = \"Outer\"\n[node.components.Probe]\nlabel = \"outer\"", "Outer", "outer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());
        Edit(c.file, c.from, c.to);
        ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());
        EXPECT_EQ(Label(c.path), c.label);
        ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());  // and kept again from there
        EXPECT_EQ(Label(c.path), c.label);
    }
}

TEST_F(SceneFileReuseTest, AnEditThatBreaksAFileFailsTheNextLoad) {
    ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());
    Edit("prefabs/Inner.toml", "label = \"one\"", "label = 12");
    EXPECT_FALSE(engine.scenes().LoadNow("Level").ok());
    EXPECT_EQ(Label("Start"), "alpha") << "the scene that ran before goes on";
    Edit("prefabs/Inner.toml", "label = 12", "label = \"one\"");
    ASSERT_TRUE(engine.scenes().LoadNow("Level").ok());
    fs::remove(root / "prefabs/Outer.toml");
    EXPECT_FALSE(engine.scenes().LoadNow("Level").ok()) << "a prefab that went is missed";
}

// A prefab instanced at run time is kept per engine the same way: an edit to a prefab nested in
// it is seen although the outer file kept its stamp.
TEST_F(SceneFileReuseTest, AnInstancedPrefabSeesAnEditedNestedPrefab) {
    auto innerLabel = [](Object* outer) {
        Object* inner = outer ? outer->FindChild("Inner") : nullptr;
        Probe* probe = inner ? inner->GetComponent<Probe>() : nullptr;
        return probe ? probe->label : std::string("(no inner probe)");
    };
    EXPECT_EQ(innerLabel(InstantiatePrefab(engine, "prefabs/Outer.toml")), "one");
    EXPECT_EQ(innerLabel(InstantiatePrefab(engine, "prefabs/Outer.toml")), "one");
    // Outer.toml itself is left alone: its stamp is the one it was read with.
    Edit("prefabs/Inner.toml", "\"one\"", "\"nested\"");
    EXPECT_EQ(innerLabel(InstantiatePrefab(engine, "prefabs/Outer.toml")), "nested");
    EXPECT_EQ(innerLabel(InstantiatePrefab(engine, "prefabs/Outer.toml")), "nested")
        << "and kept again from there";

    Edit("prefabs/Inner.toml", "label = \"nested\"", "label = 12");
    LogCapture log;
    EXPECT_EQ(InstantiatePrefab(engine, "prefabs/Outer.toml"), nullptr)
        << "a nested prefab broken by an edit fails the instance";
    EXPECT_TRUE(log.Contains("Inner.toml"));
    fs::remove(root / "prefabs/Inner.toml");
    EXPECT_EQ(InstantiatePrefab(engine, "prefabs/Outer.toml"), nullptr)
        << "a nested prefab that went is missed";
}

}  // namespace
}  // namespace sl::test
