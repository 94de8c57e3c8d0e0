// Only regular files inside the content folder are read: a pipe in place of an asset or a scene
// would block the loader (and --check-content) forever, and a link out of the folder would read
// whatever it points at.
#include <fstream>

#include <sys/stat.h>

#include "ContentFixture.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the next step reads or links to the file.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

std::string SceneWithNote(const std::string& note) {
    return "[[node]]\nname = \"A\"\n[node.components.Probe]\nasset = \"" + note + "\"\n";
}

class ContentFiles : public ::testing::Test {
  protected:
    ContentFiles() {
        SetLogPrinting(false);
        std::string pattern = (fs::temp_directory_path() / "sl_content_files_XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the string has to be writable
        // and is read only afterwards.
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        top_ = pattern;
        root_ = top_ / "content";
        Write(top_ / "outside" / "secret.txt", "not content");
        // The note it names does exist in the content folder, so the scene's location is the only
        // reason to refuse it through the link.
        Write(top_ / "outside" / "Scene.toml", SceneWithNote("notes/ok.txt"));
        Write(root_ / "notes" / "ok.txt", "fine");
        // Nothing ever opens the writing end, so a loader that opened this pipe would hang the
        // test instead of failing it.
        EXPECT_EQ(::mkfifo((root_ / "notes" / "pipe.txt").c_str(), 0600), 0);
        fs::create_symlink(top_ / "outside" / "secret.txt", root_ / "notes" / "escape.txt");
        fs::create_symlink("ok.txt", root_ / "notes" / "alias.txt");  // a link inside is fine
        Write(root_ / "scenes" / "Good.toml", SceneWithNote("notes/alias.txt"));
        Write(root_ / "scenes" / "Pipe.toml", SceneWithNote("notes/pipe.txt"));
        Write(root_ / "scenes" / "Escape.toml", SceneWithNote("notes/escape.txt"));
        fs::create_symlink(top_ / "outside" / "Scene.toml", root_ / "scenes" / "Linked.toml");
        EXPECT_EQ(::mkfifo((root_ / "scenes" / "Fifo.toml").c_str(), 0600), 0);
        // Saved before the root is changed, so the destructor can restore it.
        previousRoot_ = Engine::Current().assets().root();
        Engine::Current().assets().SetRoot(root_);
    }
    ~ContentFiles() override {
        Engine::Current().assets().SetRoot(previousRoot_);
        std::error_code ec;
        // The overload with an error code does not throw, which matters in a destructor. Links are
        // removed themselves, not followed to their targets.
        fs::remove_all(top_, ec);
        SetLogPrinting(true);
    }
    Engine engine_{test::WithModules()};
    fs::path top_, root_, previousRoot_;
};

TEST_F(ContentFiles, PipesAndLinksOutOfTheFolderAreRefusedWithTheirPlace) {
    // An ok result means only that the check could run; the problems it found are in the value.
    auto problems = CheckContent(engine_, root_);
    ASSERT_TRUE(problems.ok()) << problems.error();
    std::vector<std::string> lines;
    for (const ContentError& e : problems.value()) lines.push_back(e.ToString());
    auto has = [&](const std::string& piece) {
        for (const std::string& l : lines) {
            if (l.find(piece) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("scenes/Pipe.toml:4:9: Probe.asset: ")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("'notes/pipe.txt' is not a regular file")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("scenes/Escape.toml:4:9: Probe.asset: ")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("'notes/escape.txt' is a link that leads out of the content folder"))
        << ::testing::PrintToString(lines);
    // When the scene file itself is refused its text is not read, so the place given is the start
    // of the file.
    EXPECT_TRUE(has("scenes/Linked.toml:1:1: a link that leads out of the content folder"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("scenes/Fifo.toml:1:1: not a regular file")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(has("Good.toml")) << ::testing::PrintToString(lines);
    // One problem for each of Pipe, Escape, Linked and Fifo. The count catches extra reports that
    // the searches above would miss.
    EXPECT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);

    // The game refuses the same files.
    FileSceneSource scenes(root_ / "scenes");
    EXPECT_TRUE(scenes.HasScene("Good"));
    EXPECT_FALSE(scenes.HasScene("Linked"));
    EXPECT_FALSE(scenes.HasScene("Fifo"));
    EXPECT_FALSE(Engine::Current().assets().Load<NoteAsset>("notes/pipe.txt").ok());
    EXPECT_FALSE(Engine::Current().assets().Load<NoteAsset>("notes/escape.txt").ok());
    // The link that stays inside the folder shows that links are judged by where they lead, not
    // refused outright.
    EXPECT_TRUE(Engine::Current().assets().Load<NoteAsset>("notes/alias.txt").ok());
}

}  // namespace
}  // namespace sl::test
