#pragma once
// Internal to engine/content: reads a scene or prefab file with toml++ and expands it, prefabs and
// overrides included, into a SceneModel. Every problem becomes a ContentError at its place in the
// file; reading goes on after an error so that one pass reports them all.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <engine/content/internal/FileStamp.h>
#include <engine/content/internal/SceneModel.h>

#include <toml++/toml.h>  // compiled into this module: see CMakeLists.txt

namespace sl {
class Assets;
class TypeRegistry;
}  // namespace sl

namespace sl::content {

enum class FileKind { Scene, Prefab };

class SceneReader {
  public:
    // Prefab paths resolve against `assets`' root; `types` reads the components.
    SceneReader(SceneModel& model, std::vector<ContentError>& errors, FileKind kind,
                const TypeRegistry& types, const Assets& assets);
    ~SceneReader();

    // Reads and parses the main file; false when there is nothing to expand (the errors say why).
    bool Open(const std::filesystem::path& file);
    bool OpenText(std::string text, std::string fileName);

    // The main file is parsed and expanded one [[node]] section at a time, so that loading can be
    // spread over frames and no parse tree of the whole file is ever held.
    size_t sectionCount() const { return sections_.size(); }
    size_t expandedCount() const { return next_; }
    void ExpandNext();
    bool done() const { return next_ >= sections_.size(); }
    // Every file read so far (the main file, then each prefab as first met), stamped just before
    // it was read.
    const std::vector<FileStamp>& filesRead() const { return filesRead_; }

  private:
    struct Document;
    struct Placement {
        int parent = -1;   // where the prefab's root goes
        std::string name;  // the name it gets there
    };

    struct Section {
        size_t begin = 0, end = 0;
        int firstLine = 1;
    };

    bool Scan(std::string text, const std::string& display);
    std::shared_ptr<Document> Parse(std::string_view text, const std::string& display,
                                    int lineOffset, FileKind kind);
    const Document* LoadPrefab(const toml::node& reference, const Document& from, std::string& key);
    std::string RootName(const Document& prefab, std::vector<std::string>& stack);

    void ExpandNode(const Document& doc, const toml::table& node, int scope, const Placement* place,
                    std::vector<std::string>& stack);
    void ExpandInstance(const Document& doc, const toml::table& node, int scope, int parent,
                        std::string name, std::vector<std::string>& stack);
    // tag, layer, active, transform and components, on a new node or over an instanced one.
    void ApplyValues(const Document& doc, const toml::table& values, int scope, NodePlan& node);
    void ReadComponents(const Document& doc, const toml::node& components, int scope,
                        NodePlan& node);
    void ReadFields(const Document& doc, const toml::table& fields, int scope,
                    ComponentPlan& component);
    void ApplyOverrides(const Document& doc, const toml::node& overrides, int scope,
                        const std::string& prefabFile, const std::string& instancePath);

    SourceLocation Where(const Document& doc, const toml::node& node) const;
    SourceLocation Where(const Document& doc, const toml::key& key) const;
    void Report(SourceLocation at, std::string message);
    void MarkBroken(const std::string& path) { model_.broken.insert(path); }

    SceneModel& model_;
    std::vector<ContentError>& errors_;
    FileKind kind_;
    const TypeRegistry& types_;
    const Assets& assets_;
    std::string mainText_;
    std::string mainDisplay_;  // the file as messages name it
    std::string mainKey_;      // as a prefab reference would name it
    std::vector<Section> sections_;
    std::map<std::string, std::shared_ptr<Document>>
        prefabs_;  // by normalised path, null if unreadable
    size_t next_ = 0;
    std::vector<FileStamp> filesRead_;
};

// A value as content writes it, from a TOML node, with its line and column (the file is left
// for the caller to know).
Value ToValue(const toml::node& node, const std::string& file, int lineOffset,
              std::vector<ContentError>& errors);

}  // namespace sl::content
